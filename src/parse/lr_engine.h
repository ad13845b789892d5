// The table-driven shift/reduce engine that parses one operand field.
//
// The tables (kParserStates and one transition array per state) are generated at
// build time from the grammar in grammar.h by tools/lrgen.
#pragma once

#include <cstdint>

#include "lex/tokens.h"

namespace vorn {

enum : uint8_t { move_goto = 1, move_shift = 2, move_accept = 3 };
enum : uint8_t { state_reduces = 4, state_waits = 5 };

struct ParserTransition {
  uint8_t kind;   // move_goto, move_shift, move_accept
  uint16_t sym;
  int16_t next;
  uint16_t attr;  // 0 no value, 1 typed value, 2 plain token value
};

struct ParserState {
  const ParserTransition* trans;  // null when the state has no transitions
  int32_t ntrans;
  int16_t action;         // action code of the default reduction (0: none)
  int16_t npop;           // length of its right side
  uint16_t lhs;
  uint8_t kind;           // state_reduces or state_waits
};

struct ParseStackEntry {
  const ParserState* state;
  int32_t value;
  int32_t number;  // the state's number: its row in the lookup matrices
};

// Generated tables.
extern const ParserState kParserStates[];
extern const int kParserStateCount;

// Lookup index, generated with the tables. Every grammar symbol has a column:
// kParserSymbolColumn[sym] for sym < kParserSymbolColumns, kParserEolColumn for the end-of-line token;
// column 0 stands for every symbol outside the grammar. Row s of kParserTransitionIndex
// (kParserColumns entries) gives for each column the position of state s's
// transition on that symbol in its list, or -1 when it has none.
extern const int kParserColumns;
extern const int kParserSymbolColumns;
extern const int kParserEolColumn;
extern const uint8_t kParserSymbolColumn[];
extern const int8_t kParserTransitionIndex[];

inline int parser_column(uint16_t sym) {
  if (sym < kParserSymbolColumns) return kParserSymbolColumn[sym];
  return sym == tok_eol ? kParserEolColumn : 0;
}

// Position of the transition of state `state` on `sym` in its list, or -1:
// the same answer as a search of the list, in constant time.
inline int parser_lookup(int state, uint16_t sym) {
  return kParserTransitionIndex[state * kParserColumns + parser_column(sym)];
}

// The transitions themselves in a matrix of the same shape: a transition
// packed into 16 bits (next state, kind, attribute), 0 where there is none.
// One load finds the move of a state on a symbol.
extern const uint16_t kParserMoves[];
inline constexpr unsigned kMoveNextMask = 0xFFF;
constexpr unsigned pack_move(unsigned kind, unsigned attr, unsigned next) {
  return (attr << 14) | (kind << 12) | next;
}
inline uint16_t parser_move(int state, uint16_t sym) { return kParserMoves[state * kParserColumns + parser_column(sym)]; }
inline unsigned move_kind(uint16_t m) { return (m >> 12) & 3; }
inline unsigned move_attr(uint16_t m) { return m >> 14; }
inline int move_next(uint16_t m) { return m & kMoveNextMask; }

// Readable name of a grammar symbol, or nullptr for a symbol that the grammar
// does not use. Generated with the tables.
const char* grammar_symbol_name(uint16_t sym);

// What the engine needs from its user: tokens, and the semantic actions.
class ParserHost {
 public:
  virtual ~ParserHost() = default;
  virtual uint16_t next_token() = 0;
  // Performs the action Parser::action_code of the engine; reads the values
  // of the right side through Parser::top_entry and stores the value of the
  // left side in Parser::reduction_value.
  virtual void perform_action() = 0;
};

// Engine registers shared with the action routine.
struct Parser {
  ParseStackEntry* top_entry = nullptr;
  int action_code = 0;
  int32_t reduction_value = 0;
  int32_t shift_value = 0;
  // When set, every fetch, shift, goto, reduction and recovery step is
  // written to stderr.
  bool trace = false;

  // Parses one operand field. Returns 0 (accepted or stopped at the end
  // after recovery), 1 (recovery failed), 2 (stack depth reached limit).
  // Allocates nothing.
  int parse(ParseStackEntry* stack, int limit, ParserHost& host);
  // The same for a host of a known class (see lr_engine_loop.h), whose
  // calls the compiler can then make directly.
  template <class Host>
  int parse_with(ParseStackEntry* stack, int limit, Host& host);
};

}  // namespace vorn
