// The shift/reduce engine of the operand parser.
//
// Each step looks at the state on top of the stack: it fetches a token when
// the state has transitions and no symbol is pending, then shifts, goes to,
// accepts, reduces by the state's default reduction, discards a token while
// recovering from an error, or starts recovery by unwinding the stack to the
// nearest state that can shift the error symbol.
#include "parse/lr_engine.h"

#include <cstdio>

#include "lex/tokens.h"

namespace vorn {

namespace {

// Recovery count set by a syntax error (and by every token discarded during
// recovery): the shift of `error` and two more terminals must follow before a
// further error is reported; tokens that fail in between are dropped.
constexpr int recovery_shifts = 3;

// Whether a state can shift `error`: its first transition would be on it.
inline bool shifts_error(const mpg_state* s) {
  return s->ntrans > 0 && s->trans[0].sym == tok_error;
}

void trace_sym(uint16_t sym) {
  const char* name = mpg_symname(sym);
  if (name)
    std::fprintf(stderr, " %u \"%s\"", sym, name);
  else
    std::fprintf(stderr, " %u", sym);
}

}  // namespace

int Parser::mpg_pars(pstack_entry* stack, int limit, ParserHost& host) {
  if (limit < 1) return 2;  // no room even for the base entry

  pstack_entry* const base = stack;
  mpg_top = base;
  base->state = &mpg_sl[0];
  int depth = 0;           // entries above the base
  int recovering = 0;      // recovery count, see recovery_shifts
  bool exhausted = false;  // the end-of-line token has been read
  bool more = true;        // another step follows
  int result = 0;

  // The first token is both the pending token and the current symbol.
  uint16_t lookahead = host.getsrclex();  // pending token; 0 when none
  uint16_t cur = lookahead;               // current symbol; 0 when none
  if (lookahead == tok_eol) exhausted = true;
  if (trace) [[unlikely]] {
    std::fprintf(stderr, "mpg: read");
    trace_sym(lookahead);
    std::fputc('\n', stderr);
  }

  while (more) {
    const mpg_state* const s = mpg_top->state;
    const int sn = static_cast<int>(s - mpg_sl);
    const bool has_trans = s->ntrans > 0;

    // Fetch.
    if (has_trans && cur == 0) {
      cur = lookahead;
      if (cur == 0) {
        if (!exhausted) {
          lookahead = cur = host.getsrclex();
          more = true;
          if (cur == tok_eol) exhausted = true;
          if (trace) [[unlikely]] {
            std::fprintf(stderr, "mpg: read");
            trace_sym(cur);
            std::fputc('\n', stderr);
          }
        } else {
          more = false;
          if (trace) [[unlikely]]
            std::fprintf(stderr, "mpg: state %d end of input\n", sn);
        }
      }
    }

    // Search.
    const int pos = has_trans ? mpg_lookup(sn, cur) : -1;
    if (pos >= 0) {
      const mpg_tran& t = s->trans[pos];
      if (t.kind == mpg_accept) {
        if (trace) [[unlikely]]
          std::fprintf(stderr, "mpg: state %d accept\n", sn);
        more = false;
        continue;
      }
      if (depth + 1 >= limit) {
        if (trace) [[unlikely]]
          std::fprintf(stderr, "mpg: state %d stack depth limit %d reached\n", sn, limit);
        return 2;
      }
      ++mpg_top;
      ++depth;
      mpg_top->state = &mpg_sl[t.next];
      if (t.kind == mpg_shift) {
        if (t.attr != 0) mpg_top->value = mpg_ssv;
        if (recovering > 0) --recovering;
        lookahead = 0;
      } else if (t.attr != 0) {
        mpg_top->value = mpg_rsv;
      }
      if (trace) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d %s", sn, t.kind == mpg_shift ? "shift" : "goto");
        trace_sym(cur);
        std::fprintf(stderr, " -> state %d, depth %d\n", t.next, depth);
      }
      cur = 0;
      continue;
    }

    if (cur == 0 && has_trans) {
      // Input exhausted (the loop ends here without reducing), or a token 0
      // that the next fetch skips.
      continue;
    }

    if (s->kind == mpg_reduce) {
      mpg_acod = s->action;
      if (trace) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d reduce to", sn);
        trace_sym(s->lhs);
        std::fprintf(stderr, ", pop %d, action %d\n", s->npop, s->action);
      }
      if (mpg_acod != 0) host.mpg_act();
      mpg_top -= s->npop;
      depth -= s->npop;
      cur = s->lhs;
      continue;
    }

    if (recovering > 0) {
      if (trace) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d discard", sn);
        trace_sym(cur);
        std::fputc('\n', stderr);
      }
      lookahead = 0;
      cur = 0;
      recovering = recovery_shifts;
      continue;
    }

    // A new syntax error: unwind to the nearest state that shifts `error`
    // (its first transition, the lists being sorted by symbol).
    pstack_entry* e = mpg_top;
    while (e != base && !shifts_error(e->state)) --e;
    if (!shifts_error(e->state)) {
      if (trace) [[unlikely]] {
        std::fprintf(stderr, "mpg: state %d syntax error on", sn);
        trace_sym(cur);
        std::fprintf(stderr, ", no state recovers\n");
      }
      mpg_top = base;
      result = 1;
      more = false;
      continue;
    }
    if (trace) [[unlikely]] {
      std::fprintf(stderr, "mpg: state %d syntax error on", sn);
      trace_sym(cur);
      std::fprintf(stderr, ", recovering in state %d\n", static_cast<int>(e->state - mpg_sl));
    }
    depth = static_cast<int>(e - base);
    mpg_top = e;
    cur = tok_error;
    recovering = recovery_shifts;
  }
  return result;
}

}  // namespace vorn
