// The direct operand parse: the common operand shapes read straight off the
// tokens, without the shift/reduce engine.
//
// The grammar stays the definition of the operand field. This parse takes
// only fields that the grammar accepts without a single report, and leaves
// for them exactly the record the grammar's actions leave; anything else —
// a token or a shape it does not know, a lexical error, an undefined symbol
// or a division by zero that would be reported — it declines, and
// OperandParser::parse parses the field again with the engine. It never
// reports.
//
// It reads its tokens through the parser's next_token() and carries out
// the actions with the parser's own routines (registers, texts, symbol
// values, local labels, operators, expressions), so whatever they do for
// the engine they do here; a report they would make ends the direct parse
// instead. Registers are stored as their tokens are read, identifiers
// saved and looked up as they are read, expressions stored left to right:
// the record holds what the engine's reductions would have put there, in
// the same order.
//
// What it knows of the grammar it reads off grammar.h where it can: the
// binary operators and their precedence (operators.h), the precedence of
// the unary minus, and which register tokens each register nonterminal
// takes. The operand shapes themselves are the formats of operand_record.h.

#include <array>
#include <cstring>

#include "lex/tokens.h"
#include "parse/grammar.h"
#include "parse/operand_parser.h"
#include "parse/operators.h"

namespace vorn {
namespace {

// What a register token can stand for, read off the register productions.
// `update`: u0..u3, which are special registers as well.
enum class RegisterKind : uint8_t { none, low, high, special, update, cond, isa };

inline constexpr int kRegisterTokenFirst = 700;
inline constexpr int kRegisterTokenCount = 64;

constexpr std::array<RegisterKind, kRegisterTokenCount> make_register_kinds() {
  using namespace grammar;
  std::array<RegisterKind, kRegisterTokenCount> t{};
  for (const Production& p : productions) {
    if (p.length() != 1 || is_nonterminal(p.rhs[0])) continue;
    const int i = p.rhs[0] - kRegisterTokenFirst;
    if (i < 0 || i >= kRegisterTokenCount) continue;
    // Only a production whose action stores the register.
    if (register_of_action(p.action) != p.rhs[0]) continue;
    switch (p.lhs) {
      case nt_greg: t[i] = RegisterKind::low; break;
      case nt_hreg: t[i] = RegisterKind::high; break;
      case nt_sreg: t[i] = RegisterKind::special; break;
      case nt_ureg: t[i] = RegisterKind::update; break;
      case nt_cond: t[i] = RegisterKind::cond; break;
      case nt_isaname: t[i] = RegisterKind::isa; break;
      default: break;
    }
  }
  return t;
}
inline constexpr std::array<RegisterKind, kRegisterTokenCount> kRegisterKinds = make_register_kinds();

static_assert(kRegisterKinds[tok_r0 - kRegisterTokenFirst] == RegisterKind::low);
static_assert(kRegisterKinds[tok_r8 - kRegisterTokenFirst] == RegisterKind::high);
static_assert(kRegisterKinds[tok_cc - kRegisterTokenFirst] == RegisterKind::special);
static_assert(kRegisterKinds[tok_u0 - kRegisterTokenFirst] == RegisterKind::update);

constexpr RegisterKind register_kind(uint16_t tok) {
  const int i = tok - kRegisterTokenFirst;
  return i >= 0 && i < kRegisterTokenCount ? kRegisterKinds[i] : RegisterKind::none;
}

// The precedence of "- expr": the level of its last terminal, as the table
// generator takes it.
constexpr int make_negation_prec() {
  using namespace grammar;
  for (const Production& p : productions) {
    if (p.action != act_neg) continue;
    int prec = 0;
    for (int i = 0; i < p.length(); ++i)
      if (!is_nonterminal(p.rhs[i]) && terminal_prec(p.rhs[i]) != 0) prec = terminal_prec(p.rhs[i]);
    return prec;
  }
  return 0;
}
inline constexpr int kNegationPrec = make_negation_prec();
static_assert(kNegationPrec > 0);

inline const BinaryOperator* binary_operator(uint16_t tok) {
  if (tok >= kOperatorTokenLimit) return nullptr;
  const BinaryOperator& b = kBinaryOperators[tok];
  return b.op >= 0 ? &b : nullptr;
}

// The shape of one operand.
enum class Shape : uint8_t {
  reg_low,   // r0..r7
  reg_high,  // r8..rf
  sreg,      // a special register (u0..u3 among them)
  cond,      // t, f
  isa,       // base, dsp
  expr,
  string,
  ind,   // (Rh)
  pinc,  // (Rh)+
  pdec,  // -(Rh)
  pupd,  // (Rh)*
  disp,  // (e, Rh)
  idx,   // (Rl, Rh)
  umod,  // (Rh, Un)*
  cmod,  // (Rh, e)*
};

constexpr bool general(Shape s) { return s == Shape::reg_low || s == Shape::reg_high; }

// The format of a field of one, two or three operands; -1 for a shape the
// direct parse leaves to the grammar.
int format_of(const Shape* s, int n) {
  if (n == 1) {
    switch (s[0]) {
      case Shape::expr: return fmt_expr;
      case Shape::string: return fmt_string;
      case Shape::isa: return fmt_reg;
      default: return general(s[0]) ? fmt_reg : -1;
    }
  }
  if (n == 2) {
    const Shape a = s[0], b = s[1];
    if (general(a)) {
      if (general(b)) return fmt_reg2;
      switch (b) {
        case Shape::sreg: return fmt_reg_sreg;
        case Shape::expr: return fmt_reg_expr;
        case Shape::ind: return fmt_reg_ind;
        case Shape::pinc: return fmt_reg_pinc;
        case Shape::pdec: return fmt_reg_pdec;
        case Shape::pupd: return fmt_reg_pupd;
        case Shape::disp: return fmt_reg_disp;
        case Shape::idx: return fmt_reg_idx;
        default: return -1;
      }
    }
    if (general(b)) {
      switch (a) {
        case Shape::sreg: return fmt_sreg_reg;
        case Shape::expr: return fmt_expr_reg;
        case Shape::ind: return fmt_ind_reg;
        case Shape::pinc: return fmt_pinc_reg;
        case Shape::pdec: return fmt_pdec_reg;
        case Shape::pupd: return fmt_pupd_reg;
        case Shape::disp: return fmt_disp_reg;
        case Shape::idx: return fmt_idx_reg;
        default: return -1;
      }
    }
    if (a == Shape::expr && b == Shape::expr) return fmt_expr_pair;
    if (a == Shape::expr && b == Shape::cond) return fmt_expr_cond;
    if (a == Shape::expr && b == Shape::sreg) return fmt_expr_sreg;
    if (a == Shape::pinc && b == Shape::string) return fmt_pinc_list;
    if (a == Shape::string && b == Shape::pinc) return fmt_list_pinc;
    if (a == Shape::pdec && b == Shape::string) return fmt_pdec_list;
    if (a == Shape::string && b == Shape::pdec) return fmt_list_pdec;
    return -1;
  }
  if (n == 3) {
    if (general(s[0]) && general(s[1]) && general(s[2])) return fmt_reg3;
    if (s[0] == Shape::expr && general(s[1]) && general(s[2])) return fmt_expr_reg2;
    if (s[0] == Shape::disp && general(s[1]) && general(s[2])) return fmt_disp_reg2;
    if (s[0] == Shape::umod && general(s[1]) && general(s[2])) return fmt_umod_reg2;
    if (s[0] == Shape::cmod && general(s[1]) && general(s[2])) return fmt_cmod_reg2;
    if (s[0] == Shape::expr && s[1] == Shape::expr && s[2] == Shape::expr) return fmt_expr_list;
    return -1;
  }
  return -1;
}

}  // namespace

class DirectParse {
 public:
  explicit DirectParse(OperandParser& parser) : p_(parser), rec_(parser.record_) {}

  bool field() {
    // A field that starts with a character constant goes to the engine at
    // once: the constant leaves the scanner's text as it was before the
    // field, which the engine's parse must find there too.
    if (!next() || p_.scanner_.last_was_char_constant()) return false;
    if (tok_ == tok_eol) {
      rec_.format = fmt_none;
      return true;
    }
    Shape shapes[3];
    int n = 0;
    bool all_expressions = true;
    for (;;) {
      Shape s;
      if (!operand(s)) return false;
      if (n < 3) shapes[n] = s;
      ++n;
      all_expressions = all_expressions && s == Shape::expr;
      if (!all_expressions && n > 3) return false;
      if (tok_ == tok_eol) break;
      if (tok_ != grammar::t_comma || !next()) return false;
    }
    if (n > 3) {
      rec_.format = fmt_expr_list;  // a list of more than three expressions
      return true;
    }
    const int f = format_of(shapes, n);
    if (f < 0) return false;
    rec_.format = static_cast<OperandFormat>(f);
    return true;
  }

 private:
  // The next token, as the engine reads it; false on a lexical error
  // (which the engine's parse would report).
  bool next() {
    tok_ = p_.next_token();
    return !p_.declined_;
  }

  bool add_register(uint16_t tok) {
    p_.add_register(tok);
    return true;
  }

  bool add_expression(int32_t value) {
    p_.add_expression(value);  // error 120 past the last one
    return !p_.declined_;
  }

  void save_text() { p_.save_text(); }

  // The value of the identifier just saved; false where the engine's parse
  // reports it undefined.
  bool symbol_value(int32_t& v) {
    v = p_.resolve(rec_.text, rec_.text, rec_.text);
    return !p_.declined_;
  }

  // "Nf" or "Nb" just scanned.
  bool local_label_value(bool backward, int32_t& v) {
    v = p_.local_label_value(backward);
    return !p_.declined_;
  }

  int32_t value_of_number() const { return p_.scanner_.value; }

  // A number, a symbol, a local-label reference or a parenthesised
  // expression, and the token after it.
  bool atom(int32_t& v) {
    switch (tok_) {
      case tok_number: v = value_of_number(); break;
      case tok_ident:
        save_text();
        if (!symbol_value(v)) return false;
        break;
      case tok_lfwd:
      case tok_lbwd:
        if (!local_label_value(tok_ == tok_lbwd, v)) return false;
        break;
      case grammar::t_lpar: return next() && parenthesised(v);
      default: return false;
    }
    return next();
  }

  // The expression after "(" to its ")", and the token after that.
  bool parenthesised(int32_t& v) {
    if (depth_ == kMaxDepth) return false;
    ++depth_;
    const bool ok = expression(v) && tok_ == grammar::t_rpar;
    --depth_;
    return ok && next();
  }

  // An atom after a unary minus.
  bool negated(int32_t& v) {
    if (!atom(v)) return false;
    v = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
    // An operator that binds tighter than the minus takes the operand
    // first: "-a * b" is -(a * b). Left to the grammar.
    const BinaryOperator* b = binary_operator(tok_);
    return !(b && b->prec > kNegationPrec);
  }

  // An atom, a negated one, or "~" and the whole expression after it (the
  // complement has no precedence of its own: it takes everything up to the
  // end of the expression, "~a + b" is ~(a + b)).
  bool primary(int32_t& v) {
    if (tok_ == grammar::t_minus) return next() && negated(v);
    if (tok_ != grammar::t_tilde) return atom(v);
    if (depth_ == kMaxDepth || !next()) return false;
    ++depth_;
    const bool ok = expression(v);
    --depth_;
    v = ~v;
    return ok;
  }

  // Operators of at least `min_prec` after the operand `v` (left to right
  // within a level, as the left-associative productions reduce).
  bool rest(int32_t& v, int min_prec) {
    for (;;) {
      const BinaryOperator* b = binary_operator(tok_);
      if (!b || b->prec < min_prec) return true;
      const int op = b->op, prec = b->prec;
      if (!next()) return false;
      int32_t rhs;
      if (!primary(rhs) || !rest(rhs, prec + 1)) return false;
      v = p_.binary(op, v, rhs);  // error 135 for a division by zero in the second pass
      if (p_.declined_) return false;
    }
  }

  bool expression(int32_t& v) { return primary(v) && rest(v, 1); }

  // ")" after the register of "(Rh" or "-(Rh".
  bool close() { return tok_ == grammar::t_rpar && next(); }

  bool operand(Shape& s) {
    const RegisterKind k = register_kind(tok_);
    if (k != RegisterKind::none) {
      switch (k) {
        case RegisterKind::low: s = Shape::reg_low; break;
        case RegisterKind::high: s = Shape::reg_high; break;
        case RegisterKind::special:
        case RegisterKind::update: s = Shape::sreg; break;
        case RegisterKind::cond: s = Shape::cond; break;
        default: s = Shape::isa; break;
      }
      return add_register(tok_) && next();
    }
    if (tok_ == tok_string) {
      save_text();
      s = Shape::string;
      return next();
    }
    if (tok_ == grammar::t_lpar) return bracketed(s);
    if (tok_ == grammar::t_minus) {
      if (!next()) return false;
      if (tok_ == grammar::t_lpar) {
        if (!next()) return false;
        const RegisterKind k = register_kind(tok_);
        if (k == RegisterKind::high) {
          // -(Rh)
          const uint16_t r = tok_;
          if (!next() || !close()) return false;
          s = Shape::pdec;
          return add_register(r);
        }
        if (k != RegisterKind::none) return false;
        // -(e) and what follows it
        int32_t v;
        if (!parenthesised(v)) return false;
        v = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
        const BinaryOperator* b = binary_operator(tok_);
        if ((b && b->prec > kNegationPrec) || !rest(v, 1)) return false;
        s = Shape::expr;
        return add_expression(v);
      }
      int32_t v;
      if (!negated(v)) return false;
      if (!rest(v, 1)) return false;
      s = Shape::expr;
      return add_expression(v);
    }
    int32_t v;
    if (!expression(v)) return false;
    s = Shape::expr;
    return add_expression(v);
  }

  // An operand that starts with "(": (Rh), (Rh)+, (Rh)*, (Rl, Rh),
  // (e, Rh), (Rh, Un)*, (Rh, e)*, or an expression that starts with (e).
  bool bracketed(Shape& s) {
    if (!next()) return false;
    const RegisterKind k = register_kind(tok_);
    if (k == RegisterKind::high) {
      const uint16_t r = tok_;
      if (!next()) return false;
      if (tok_ == grammar::t_comma) return modulo(r, s);
      if (!close() || !add_register(r)) return false;
      if (tok_ == grammar::t_plus) {
        s = Shape::pinc;
        return next();
      }
      if (tok_ == grammar::t_star) {
        s = Shape::pupd;
        return next();
      }
      s = Shape::ind;
      return true;
    }
    if (k == RegisterKind::low) {
      const uint16_t base = tok_;
      if (!next() || tok_ != grammar::t_comma || !next() || register_kind(tok_) != RegisterKind::high) return false;
      const uint16_t index = tok_;
      if (!next() || !close()) return false;
      s = Shape::idx;
      return add_register(base) && add_register(index);
    }
    if (k != RegisterKind::none) return false;
    int32_t v;
    ++depth_;
    const bool ok = expression(v);
    --depth_;
    if (!ok) return false;
    if (tok_ == grammar::t_rpar) {
      // (e) and what follows it: an expression operand
      if (!next() || !rest(v, 1)) return false;
      s = Shape::expr;
      return add_expression(v);
    }
    if (tok_ != grammar::t_comma || !next() || register_kind(tok_) != RegisterKind::high) return false;
    const uint16_t r = tok_;
    if (!next() || !close()) return false;
    s = Shape::disp;
    return add_register(r) && add_expression(v);
  }

  // (Rh, Un)* or (Rh, e)* after "(Rh" with "," the token.
  bool modulo(uint16_t r, Shape& s) {
    if (!next() || !add_register(r)) return false;
    const RegisterKind k = register_kind(tok_);
    if (k == RegisterKind::update) {
      if (!add_register(tok_) || !next() || !close() || tok_ != grammar::t_star) return false;
      s = Shape::umod;
      return next();
    }
    if (k != RegisterKind::none) return false;
    int32_t v;
    ++depth_;
    const bool ok = expression(v);
    --depth_;
    if (!ok || !close() || tok_ != grammar::t_star) return false;
    s = Shape::cmod;
    return add_expression(v) && next();
  }

  OperandParser& p_;
  OperandRecord& rec_;
  uint16_t tok_ = tok_none;
  // Parentheses and complements open around the token (an operand's own
  // parenthesis among them). The direct parse goes kMaxDepth deep: each
  // level can hold a chain of operators waiting for their right operand on
  // the engine's stack, and three such chains fit in it, four do not
  // (tests/unit/test_direct_parse.cpp, DeepestNests). Deeper nests are the
  // engine's.
  static constexpr int kMaxDepth = 2;
  int depth_ = 0;
};

// Here, beside the direct parse, so that it is one call.
const OperandRecord& OperandParser::parse(const OperandRules& rules) {
  rules_ = rules;
  record_.clear();
  scanner_.save(field_start_);
  if (run_direct()) return record_;
  scanner_.restore(field_start_);
  record_.clear();
  run_engine();
  return record_;
}

bool OperandParser::run_direct() {
  direct_ = true;
  declined_ = false;
  const bool taken = DirectParse(*this).field() && !declined_;
  direct_ = false;
  return taken;
}

}  // namespace vorn
