// The loop of the shift/reduce engine of the operand parser, for any host.
//
// Each step looks at the state on top of the stack: it fetches a token when
// the state has transitions and no symbol is pending, then shifts, goes to,
// accepts, reduces by the state's default reduction, discards a token while
// recovering from an error, or starts recovery by unwinding the stack to the
// nearest state that can shift the error symbol.
//
// Included where a host class calls the engine, so that its token and
// action calls are direct calls.
#pragma once

#include <cstdio>

#include "lex/tokens.h"
#include "parse/lr_engine.h"

namespace vorn {

namespace lr_detail {

// Recovery count set by a syntax error (and by every token discarded during
// recovery): the shift of `error` and two more terminals must follow before a
// further error is reported; tokens that fail in between are dropped.
constexpr int recovery_shifts = 3;

// Whether a state can shift `error`: its first transition would be on it.
inline bool shifts_error(const ParserState* s) {
  return s->ntrans > 0 && s->trans[0].sym == tok_error;
}

inline void trace_sym(uint16_t sym) {
  const char* name = grammar_symbol_name(sym);
  if (name)
    std::fprintf(stderr, " %u \"%s\"", sym, name);
  else
    std::fprintf(stderr, " %u", sym);
}

}  // namespace lr_detail

template <class Host>
int Parser::parse_with(ParseStackEntry* stack, int limit, Host& host) {
  if (limit < 1) return 2;  // no room even for the base entry

  // The loop keeps the stack top, the state on it and the trace switch in
  // locals; top_entry is brought up to date before every call of the host,
  // which may read it.
  const bool tracing = trace;
  ParseStackEntry* const base = stack;
  const ParseStackEntry* const stack_end = base + limit;
  ParseStackEntry* top = base;
  base->state = &kParserStates[0];
  base->number = 0;
  int recovering = 0;      // recovery count, see lr_detail::recovery_shifts
  bool exhausted = false;  // the end-of-line token has been read
  bool more = true;        // another step follows
  int result = 0;

  // The first token is both the pending token and the current symbol.
  top_entry = top;
  uint16_t lookahead = host.next_token();  // pending token; 0 when none
  top = top_entry;
  uint16_t cur = lookahead;               // current symbol; 0 when none
  if (lookahead == tok_eol) exhausted = true;
  if (tracing) [[unlikely]] {
    std::fprintf(stderr, "parser: read");
    lr_detail::trace_sym(lookahead);
    std::fputc('\n', stderr);
  }

  const ParserState* s = top->state;  // the state on top of the stack
  int sn = top->number;             // and its number
  while (more) {

    // Fetch and search; a state without transitions reduces at once.
    uint16_t move = 0;
    if (s->ntrans > 0) {
      if (cur == 0) {
        cur = lookahead;
        if (cur == 0) {
          if (!exhausted) {
            top_entry = top;
            lookahead = cur = host.next_token();
            top = top_entry;
            if (cur == tok_eol) exhausted = true;
            if (tracing) [[unlikely]] {
              std::fprintf(stderr, "parser: read");
              lr_detail::trace_sym(cur);
              std::fputc('\n', stderr);
            }
          } else {
            more = false;
            if (tracing) [[unlikely]]
              std::fprintf(stderr, "parser: state %d end of input\n", sn);
          }
        }
      }
      move = parser_move(sn, cur);
      // Input exhausted (the loop ends here without reducing), or a token 0
      // that the next fetch skips.
      if (move == 0 && cur == 0) continue;
    }

    if (move != 0) {
      const unsigned kind = move_kind(move);
      if (kind == move_accept) {
        if (tracing) [[unlikely]]
          std::fprintf(stderr, "parser: state %d accept\n", sn);
        more = false;
        continue;
      }
      if (top + 1 >= stack_end) {
        if (tracing) [[unlikely]]
          std::fprintf(stderr, "parser: state %d stack depth limit %d reached\n", sn, limit);
        top_entry = top;
        return 2;
      }
      ++top;
      sn = top->number = move_next(move);
      s = top->state = &kParserStates[sn];
      if (kind == move_shift) {
        if (move_attr(move) != 0) top->value = shift_value;
        if (recovering > 0) --recovering;
        lookahead = 0;
      } else if (move_attr(move) != 0) {
        top->value = reduction_value;
      }
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "parser: state %d %s", top[-1].number, kind == move_shift ? "shift" : "goto");
        lr_detail::trace_sym(cur);
        std::fprintf(stderr, " -> state %d, depth %d\n", sn, static_cast<int>(top - base));
      }
      cur = 0;
      continue;
    }

    if (s->kind == state_reduces) {
      action_code = s->action;
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "parser: state %d reduce to", sn);
        lr_detail::trace_sym(s->lhs);
        std::fprintf(stderr, ", pop %d, action %d\n", s->npop, s->action);
      }
      if (action_code != 0) {
        top_entry = top;
        host.perform_action();
        top = top_entry;
      }
      top -= s->npop;
      cur = s->lhs;
      s = top->state;
      sn = top->number;
      continue;
    }

    if (recovering > 0) {
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "parser: state %d discard", sn);
        lr_detail::trace_sym(cur);
        std::fputc('\n', stderr);
      }
      lookahead = 0;
      cur = 0;
      recovering = lr_detail::recovery_shifts;
      continue;
    }

    // A new syntax error: unwind to the nearest state that shifts `error`
    // (its first transition, the lists being sorted by symbol).
    ParseStackEntry* e = top;
    while (e != base && !lr_detail::shifts_error(e->state)) --e;
    if (!lr_detail::shifts_error(e->state)) {
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "parser: state %d syntax error on", sn);
        lr_detail::trace_sym(cur);
        std::fprintf(stderr, ", no state recovers\n");
      }
      top = base;
      result = 1;
      more = false;
      continue;  // the loop ends: s is not read again
    }
    if (tracing) [[unlikely]] {
      std::fprintf(stderr, "parser: state %d syntax error on", sn);
      lr_detail::trace_sym(cur);
      std::fprintf(stderr, ", recovering in state %d\n", e->number);
    }
    top = e;
    s = top->state;
    sn = top->number;
    cur = tok_error;
    recovering = lr_detail::recovery_shifts;
  }
  top_entry = top;
  return result;
}

}  // namespace vorn
