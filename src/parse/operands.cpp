// The semantic actions of the operand grammar: they evaluate expressions and
// fill the operand record (registers, expression values, texts, format code).
#include <climits>
#include <cstring>

#include "driver/assembler.h"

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
  std::strcpy(la_back, lex.la_ibuf);
  if (linsymct == 0) {
    std::strncpy(sym0buf, lex.la_ibuf, SymbolTable::kNameMax);
    sym0buf[SymbolTable::kNameMax] = '\0';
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

// Operand format set by each operand-field production (action codes 1..35).
static const int8_t kFormatOfAction[36] = {
    -1, 0, 1, 3, 4, 5, 2, 6, 6,                    // 1..8
    7, 8, 9, 10, 11, 12, 13,                       // 9..15
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,    // 16..26
    26, 27, 28, 29, 30, 31, 32, 33, 34,            // 27..35
};

// Register token stored by the register productions (action codes 63..98).
static const int16_t kRegisterOfAction[36] = {
    700, 701, 702, 703, 704, 705, 706, 707,        // 63..70  r0..r7
    708, 709, 710, 711, 712, 713, 714, 715,        // 71..78  r8..rf
    716, 717, 718, 719, 724, 725, 726, 727,        // 79..86  cc cs lc ep ae0..ae3
    728, 729, 730, 731,                            // 87..90  sa ia ta id
    720, 721, 722, 723,                            // 91..94  u0..u3
    732, 733,                                      // 95, 96  base dsp
    749, 748,                                      // 97, 98  t f
};

void Assembler::mpg_act() {
  const int a = parser.mpg_acod;
  const pstack_entry* top = parser.mpg_top;
  if (a >= 1 && a <= 35) {
    set_opffcode(kFormatOfAction[a]);
    return;
  }
  if (a >= 63 && a <= 98) {
    set_register(kRegisterOfAction[a - 63]);
    return;
  }
  if (a >= 99 && a <= 118) {
    if (a % 2 == 1) {
      parser.mpg_rsv = binop((a - 99) / 2, top[-2].value, top[0].value);
    } else {
      synerr(35);
    }
    return;
  }
  switch (a) {
    case 36: synerr(59); break;
    case 37: save_istring(); break;
    case 38: synerr(52); break;
    case 39:
    case 40: set_expr(top[0].value); break;
    case 41: case 42: case 43: case 44: synerr(37); break;
    case 45: case 46: case 48: case 49: case 52: case 54: case 57: case 58: case 61: case 62:
      synerr(59);
      break;
    case 47: save_istring(); break;
    case 50: set_expr(top[-3].value); break;
    case 51: case 53: synerr(52); break;
    case 55: synerr(53); break;
    case 56: case 60: synerr(54); break;
    case 59: set_expr(top[-2].value); break;
    case 119: parser.mpg_rsv = top[0].value; break;
    case 120: parser.mpg_rsv = check_int(); break;
    case 121: parser.mpg_rsv = check_idval(); break;
    case 122: parser.mpg_rsv = check_lsym(0); break;
    case 123: parser.mpg_rsv = check_lsym(1); break;
    case 124: parser.mpg_rsv = top[-1].value; break;
    case 125: case 127: case 129: synerr(35); break;
    case 126: parser.mpg_rsv = static_cast<int32_t>(0u - static_cast<uint32_t>(top[0].value)); break;
    case 128: parser.mpg_rsv = top[0].value; break;
    case 130: parser.mpg_rsv = ~top[0].value; break;
    default: break;
  }
}

}  // namespace vorn
