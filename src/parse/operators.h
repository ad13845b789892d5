// The binary operators of expressions, shared by both operand parses, and
// what the grammar says about each operator token: which operator it is
// and how tightly it binds.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "parse/grammar.h"

namespace vorn {

// Binary operators in grammar order: + - * / % & | ^ >> <<, then the
// comparisons and logical operators == != < <= > >= && || (signed, 1 or 0;
// the direct parse takes none of these, kBinaryOperators leaves them out).
// A division or remainder by zero gives 0 and sets `by_zero`; INT32_MIN / -1
// wraps.
constexpr int32_t binary_value(int op, int32_t a, int32_t b, bool& by_zero) {
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case 0: return static_cast<int32_t>(ua + ub);
    case 1: return static_cast<int32_t>(ua - ub);
    case 2: return static_cast<int32_t>(ua * ub);
    case 3:
    case 4:
      if (b == 0) {
        by_zero = true;
        return 0;
      }
      if (a == INT32_MIN && b == -1) return op == 3 ? INT32_MIN : 0;
      return op == 3 ? a / b : a % b;
    case 5: return a & b;
    case 6: return a | b;
    case 7: return a ^ b;
    case 8: return static_cast<int32_t>(ua >> (ub & 31));
    case 9: return static_cast<int32_t>(ua << (ub & 31));
    case 10: return a == b;
    case 11: return a != b;
    case 12: return a < b;
    case 13: return a <= b;
    case 14: return a > b;
    case 15: return a >= b;
    case 16: return a != 0 && b != 0;
    case 17: return a != 0 || b != 0;
  }
  return 0;
}

// A binary operator token as the grammar has it: the operator (index of
// binary_value; -1 when the token is none) and its precedence level.
struct BinaryOperator {
  int8_t op = -1;
  uint8_t prec = 0;
};

// The precedence level of a terminal (0: none) and whether it groups to
// the left. (Searched by value: a pointer compared in a constant
// expression trips the undefined-behaviour sanitizer's checks.)
constexpr uint8_t terminal_prec(uint16_t sym) {
  for (const grammar::SymbolInfo& t : grammar::terminals)
    if (t.sym == sym) return t.prec;
  return 0;
}
constexpr bool terminal_left(uint16_t sym) {
  for (const grammar::SymbolInfo& t : grammar::terminals)
    if (t.sym == sym) return t.assoc == grammar::assoc_left;
  return false;
}

// Token codes below this bound can be looked up in kBinaryOperators.
inline constexpr int kOperatorTokenLimit = 512;

// Read off the productions "expr -> expr OP expr" whose action is one of
// the binary operator actions, and the precedence of OP.
constexpr std::array<BinaryOperator, kOperatorTokenLimit> make_binary_operators() {
  using namespace grammar;
  std::array<BinaryOperator, kOperatorTokenLimit> t{};
  for (const Production& p : productions) {
    if (p.lhs != nt_expr || p.length() != 3 || p.rhs[0] != nt_expr || p.rhs[2] != nt_expr) continue;
    if (p.action < act_add || p.action > act_shl || (p.action - act_add) % 2 != 0) continue;
    const uint16_t tok = p.rhs[1];
    if (tok >= kOperatorTokenLimit || terminal_prec(tok) == 0 || !terminal_left(tok)) continue;
    t[tok] = {static_cast<int8_t>((p.action - act_add) / 2), terminal_prec(tok)};
  }
  return t;
}
inline constexpr std::array<BinaryOperator, kOperatorTokenLimit> kBinaryOperators = make_binary_operators();

}  // namespace vorn
