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
inline bool shifts_error(const mpg_state* s) {
  return s->ntrans > 0 && s->trans[0].sym == tok_error;
}

inline void trace_sym(uint16_t sym) {
  const char* name = mpg_symname(sym);
  if (name)
    std::fprintf(stderr, " %u \"%s\"", sym, name);
  else
    std::fprintf(stderr, " %u", sym);
}

}  // namespace lr_detail

template <class Host>
int Parser::mpg_pars_with(pstack_entry* stack, int limit, Host& host) {
  if (limit < 1) return 2;  // no room even for the base entry

  // The loop keeps the stack top, the state on it and the trace switch in
  // locals; mpg_top is brought up to date before every call of the host,
  // which may read it.
  const bool tracing = trace;
  pstack_entry* const base = stack;
  const pstack_entry* const stack_end = base + limit;
  pstack_entry* top = base;
  base->state = &mpg_sl[0];
  base->number = 0;
  int recovering = 0;      // recovery count, see lr_detail::recovery_shifts
  bool exhausted = false;  // the end-of-line token has been read
  bool more = true;        // another step follows
  int result = 0;

  // The first token is both the pending token and the current symbol.
  mpg_top = top;
  uint16_t lookahead = host.getsrclex();  // pending token; 0 when none
  top = mpg_top;
  uint16_t cur = lookahead;               // current symbol; 0 when none
  if (lookahead == tok_eol) exhausted = true;
  if (tracing) [[unlikely]] {
    std::fprintf(stderr, "mpg: read");
    lr_detail::trace_sym(lookahead);
    std::fputc('\n', stderr);
  }

  const mpg_state* s = top->state;  // the state on top of the stack
  int sn = top->number;             // and its number
  while (more) {

    // Fetch and search; a state without transitions reduces at once.
    uint16_t move = 0;
    if (s->ntrans > 0) {
      if (cur == 0) {
        cur = lookahead;
        if (cur == 0) {
          if (!exhausted) {
            mpg_top = top;
            lookahead = cur = host.getsrclex();
            top = mpg_top;
            if (cur == tok_eol) exhausted = true;
            if (tracing) [[unlikely]] {
              std::fprintf(stderr, "mpg: read");
              lr_detail::trace_sym(cur);
              std::fputc('\n', stderr);
            }
          } else {
            more = false;
            if (tracing) [[unlikely]]
              std::fprintf(stderr, "mpg: state %d end of input\n", sn);
          }
        }
      }
      move = mpg_move(sn, cur);
      // Input exhausted (the loop ends here without reducing), or a token 0
      // that the next fetch skips.
      if (move == 0 && cur == 0) continue;
    }

    if (move != 0) {
      const unsigned kind = mpg_move_kind(move);
      if (kind == mpg_accept) {
        if (tracing) [[unlikely]]
          std::fprintf(stderr, "mpg: state %d accept\n", sn);
        more = false;
        continue;
      }
      if (top + 1 >= stack_end) {
        if (tracing) [[unlikely]]
          std::fprintf(stderr, "mpg: state %d stack depth limit %d reached\n", sn, limit);
        mpg_top = top;
        return 2;
      }
      ++top;
      sn = top->number = mpg_move_next(move);
      s = top->state = &mpg_sl[sn];
      if (kind == mpg_shift) {
        if (mpg_move_attr(move) != 0) top->value = mpg_ssv;
        if (recovering > 0) --recovering;
        lookahead = 0;
      } else if (mpg_move_attr(move) != 0) {
        top->value = mpg_rsv;
      }
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d %s", top[-1].number, kind == mpg_shift ? "shift" : "goto");
        lr_detail::trace_sym(cur);
        std::fprintf(stderr, " -> state %d, depth %d\n", sn, static_cast<int>(top - base));
      }
      cur = 0;
      continue;
    }

    if (s->kind == mpg_reduce) {
      mpg_acod = s->action;
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d reduce to", sn);
        lr_detail::trace_sym(s->lhs);
        std::fprintf(stderr, ", pop %d, action %d\n", s->npop, s->action);
      }
      if (mpg_acod != 0) {
        mpg_top = top;
        host.mpg_act();
        top = mpg_top;
      }
      top -= s->npop;
      cur = s->lhs;
      s = top->state;
      sn = top->number;
      continue;
    }

    if (recovering > 0) {
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d discard", sn);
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
    pstack_entry* e = top;
    while (e != base && !lr_detail::shifts_error(e->state)) --e;
    if (!lr_detail::shifts_error(e->state)) {
      if (tracing) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d syntax error on", sn);
        lr_detail::trace_sym(cur);
        std::fprintf(stderr, ", no state recovers\n");
      }
      top = base;
      result = 1;
      more = false;
      continue;  // the loop ends: s is not read again
    }
    if (tracing) [[unlikely]] {
      std::fprintf(stderr, "mpg: state %d syntax error on", sn);
      lr_detail::trace_sym(cur);
      std::fprintf(stderr, ", recovering in state %d\n", e->number);
    }
    top = e;
    s = top->state;
    sn = top->number;
    cur = tok_error;
    recovering = lr_detail::recovery_shifts;
  }
  mpg_top = top;
  return result;
}

}  // namespace vorn
