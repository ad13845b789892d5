// The table-driven shift/reduce engine that parses one operand field.
//
// The tables (mpg_sl and one transition array per state) are generated at
// build time from the grammar in grammar.h by tools/lrgen.
#pragma once

#include <cstdint>

namespace vorn {

enum : uint8_t { mpg_goto = 1, mpg_shift = 2, mpg_accept = 3 };
enum : uint8_t { mpg_reduce = 4, mpg_noreduce = 5 };

struct mpg_tran {
  uint8_t kind;   // mpg_goto, mpg_shift, mpg_accept
  uint16_t sym;
  int16_t next;
  uint16_t attr;  // 0 no value, 1 typed value, 2 plain token value
};

struct mpg_state {
  const mpg_tran* trans;  // null when the state has no transitions
  int32_t ntrans;
  int16_t action;         // action code of the default reduction (0: none)
  int16_t npop;           // length of its right side
  uint16_t lhs;
  uint8_t kind;           // mpg_reduce or mpg_noreduce
};

struct pstack_entry {
  const mpg_state* state;
  int32_t value;
  int32_t number;  // the state's number: its row in the lookup matrices
};

// Generated tables.
extern const mpg_state mpg_sl[];
extern const int mpg_nstates;

// Lookup index, generated with the tables. Every grammar symbol has a column:
// mpg_symcol[sym] for sym < mpg_nsymcol, mpg_eolcol for the end-of-line token;
// column 0 stands for every symbol outside the grammar. Row s of mpg_tindex
// (mpg_ncols entries) gives for each column the position of state s's
// transition on that symbol in its list, or -1 when it has none.
extern const int mpg_ncols;
extern const int mpg_nsymcol;
extern const int mpg_eolcol;
extern const uint8_t mpg_symcol[];
extern const int8_t mpg_tindex[];

inline int mpg_column(uint16_t sym) {
  if (sym < mpg_nsymcol) return mpg_symcol[sym];
  return sym == 0xFFFF ? mpg_eolcol : 0;
}

// Position of the transition of state `state` on `sym` in its list, or -1:
// the same answer as a search of the list, in constant time.
inline int mpg_lookup(int state, uint16_t sym) {
  return mpg_tindex[state * mpg_ncols + mpg_column(sym)];
}

// The transitions themselves in a matrix of the same shape: a transition
// packed into 16 bits (next state, kind, attribute), 0 where there is none.
// One load finds the move of a state on a symbol.
extern const uint16_t mpg_tmove[];
inline constexpr unsigned mpg_move_next_mask = 0xFFF;
constexpr unsigned mpg_pack_move(unsigned kind, unsigned attr, unsigned next) {
  return (attr << 14) | (kind << 12) | next;
}
inline uint16_t mpg_move(int state, uint16_t sym) { return mpg_tmove[state * mpg_ncols + mpg_column(sym)]; }
inline unsigned mpg_move_kind(uint16_t m) { return (m >> 12) & 3; }
inline unsigned mpg_move_attr(uint16_t m) { return m >> 14; }
inline int mpg_move_next(uint16_t m) { return m & mpg_move_next_mask; }

// Readable name of a grammar symbol, or nullptr for a symbol that the grammar
// does not use. Generated with the tables.
const char* mpg_symname(uint16_t sym);

// What the engine needs from its user: tokens, and the semantic actions.
class ParserHost {
 public:
  virtual ~ParserHost() = default;
  virtual uint16_t getsrclex() = 0;
  // Performs the action mpg.mpg_acod; reads right-side values through
  // mpg.mpg_top and stores a left-side value in mpg.mpg_rsv.
  virtual void mpg_act() = 0;
};

// Engine registers shared with the action routine.
struct Parser {
  pstack_entry* mpg_top = nullptr;
  int mpg_acod = 0;
  int32_t mpg_rsv = 0;
  int32_t mpg_ssv = 0;
  // When set, every fetch, shift, goto, reduction and recovery step is
  // written to stderr.
  bool trace = false;

  // Parses one operand field. Returns 0 (accepted or stopped at the end
  // after recovery), 1 (recovery failed), 2 (stack depth reached limit).
  // Allocates nothing.
  int mpg_pars(pstack_entry* stack, int limit, ParserHost& host);
  // The same for a host of a known class (see lr_engine_loop.h), whose
  // calls the compiler can then make directly.
  template <class Host>
  int mpg_pars_with(pstack_entry* stack, int limit, Host& host);
};

}  // namespace vorn
