// The semantic actions of the operand grammar: they evaluate expressions and
// fill the operand record (registers, expression values, texts, format code).
#include <array>
#include <climits>
#include <cstring>

#include "driver/assembler.h"
#include "parse/grammar.h"

namespace vorn {

void Assembler::set_expr(int32_t value) {
  if (cexprix < kMaxExpr) {
    opf_expr[cexprix++] = value;
  } else {
    diag.p_error(120, nullptr, 255);
  }
}

void Assembler::set_register(int token) {
  if (regfield < kMaxRegs) regnum[regfield++] = static_cast<int8_t>(token - 700);
}

void Assembler::save_istring() {
  std::strcpy(la_back, lex.token_text);
  if (linsymct == 0) {
    // The first text of the line names what .set defines: at most 81 characters.
    size_t n = std::strlen(lex.token_text);
    if (n > SymbolTable::kNameMax) n = SymbolTable::kNameMax;
    std::memcpy(sym0buf, lex.token_text, n);
    sym0buf[n] = '\0';
  }
  ++linsymct;
}

// Binary operators in grammar order: + - * / % & | ^ >> <<.
int32_t Assembler::binop(int op, int32_t a, int32_t b) {
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case 0: return static_cast<int32_t>(ua + ub);
    case 1: return static_cast<int32_t>(ua - ub);
    case 2: return static_cast<int32_t>(ua * ub);
    case 3:
    case 4:
      if (b == 0) {
        // A forward-referenced divisor is 0 throughout pass 1; only pass 2
        // knows the real value.
        if (pass == 2) diag.p_error(msg_div_zero, nullptr, 255);
        return 0;
      }
      if (a == INT32_MIN && b == -1) return op == 3 ? INT32_MIN : 0;
      return op == 3 ? a / b : a % b;
    case 5: return a & b;
    case 6: return a | b;
    case 7: return a ^ b;
    case 8: return static_cast<int32_t>(ua >> (ub & 31));
    case 9: return static_cast<int32_t>(ua << (ub & 31));
  }
  return 0;
}

namespace {

// What each action code does, read once off the grammar: set the format,
// store a register, report a syntax error, compute an operator, or one of
// the few actions of their own.
enum class Does : uint8_t { other, format, reg, report, binop };
struct ActionInfo {
  Does does;
  int16_t arg;  // the format, register token, message or operator index
};

constexpr std::array<ActionInfo, grammar::act_count> make_actions() {
  using namespace grammar;
  std::array<ActionInfo, act_count> t{};
  for (int a = 0; a < act_count; ++a) {
    if (int f = format_of_action(a); f >= 0) {
      t[a] = {Does::format, static_cast<int16_t>(f)};
    } else if (uint16_t r = register_of_action(a); r != 0) {
      t[a] = {Does::reg, static_cast<int16_t>(r)};
    } else if (int m = report_of_action(a); m != 0) {
      t[a] = {Does::report, static_cast<int16_t>(m)};
    } else if (a >= act_add && a <= act_shl) {
      // Binary operators come in grammar order, each followed by its error code.
      t[a] = {Does::binop, static_cast<int16_t>((a - act_add) / 2)};
    }
  }
  return t;
}
constexpr std::array<ActionInfo, grammar::act_count> kActions = make_actions();

}  // namespace

void Assembler::perform_action() {
  using namespace grammar;
  const int a = parser.action_code;
  const ParseStackEntry* top = parser.top_entry;  // top[-k]: k-th symbol from the end
  if (a < 0 || a >= act_count) return;
  const ActionInfo& info = kActions[a];
  switch (info.does) {
    case Does::format: set_opffcode(info.arg); return;
    case Does::reg: set_register(info.arg); return;
    case Does::report: synerr(info.arg); return;
    case Does::binop: parser.reduction_value = binop(info.arg, top[-2].value, top[0].value); return;
    case Does::other: break;
  }
  switch (a) {
    case act_symref:
    case act_strop: save_istring(); break;
    case act_expr1:
    case act_expr2: set_expr(top[0].value); break;
    case act_disp: set_expr(top[-3].value); break;
    case act_cmod: set_expr(top[-2].value); break;
    case act_term: parser.reduction_value = top[0].value; break;
    case act_number: parser.reduction_value = check_int(); break;
    case act_symval: parser.reduction_value = check_idval(); break;
    case act_lfwd: parser.reduction_value = check_lsym(0); break;
    case act_lbwd: parser.reduction_value = check_lsym(1); break;
    case act_paren: parser.reduction_value = top[-1].value; break;
    case act_neg: parser.reduction_value = static_cast<int32_t>(0u - static_cast<uint32_t>(top[0].value)); break;
    case act_pos: parser.reduction_value = top[0].value; break;
    case act_not: parser.reduction_value = ~top[0].value; break;
    default: break;
  }
}

}  // namespace vorn
