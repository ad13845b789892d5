// Operand formats: the shape of a whole operand field, one code per shape.
//
// The list below is the one description of the formats: each one's code,
// name and syntax. The operand grammar (grammar.h) says which of them a
// field is, the encoding rows (encode/opcode_tables.cpp) which of them a
// mnemonic accepts and how, the decoder writes a line back in its syntax.
//
// The syntax is the field as the operand grammar reads it. Letters stand
// for operands, everything else is written as it stands:
//   g  general register r0..rf        l  low register r0..r7
//   h  address register r8..rf        s  special register (u0..u3 among them)
//   u  update register u0..u3         c  condition t or f
//   e  expression                     q  string (a register list in 28..31)
// Registers are the record's registers[0], registers[1], ... from left to
// right; the expression of a format with one is expressions[0].
#pragma once

#include <cstdint>
#include <iterator>

namespace vorn {

// X(code, name, syntax); null syntax: no field has that format.
#define VORN_OPERAND_FORMATS(X)                                             \
  X(0, none, "")                                                            \
  X(1, expr_list, "e, e, e") /* and more: 3 to 32 expressions */         \
  X(2, string, "q")                                                         \
  X(3, expr, "e")                                                           \
  X(4, expr_cond, "e, c")                                                   \
  X(5, expr_pair, "e, e")                                                   \
  X(6, reg, "g") /* also the instruction set of .isa: base or dsp */       \
  X(7, reg2, "g, g")                                                        \
  X(8, reg3, "g, g, g")                                                     \
  X(9, reg_sreg, "g, s")                                                    \
  X(10, sreg_reg, "s, g")                                                   \
  X(11, expr_reg, "e, g")                                                   \
  X(12, expr_reg2, "e, g, g")                                               \
  X(13, expr_sreg, "e, s")                                                  \
  X(14, unused, nullptr)                                                    \
  X(15, reg_expr, "g, e")                                                   \
  X(16, ind_reg, "(h), g")                                                  \
  X(17, reg_ind, "g, (h)")                                                  \
  X(18, pinc_reg, "(h)+, g")                                                \
  X(19, reg_pinc, "g, (h)+")                                                \
  X(20, pdec_reg, "-(h), g")                                                \
  X(21, reg_pdec, "g, -(h)")                                                \
  X(22, pupd_reg, "(h)*, g")                                                \
  X(23, reg_pupd, "g, (h)*")                                                \
  X(24, disp_reg, "(e, h), g")                                              \
  X(25, reg_disp, "g, (e, h)")                                              \
  X(26, idx_reg, "(l, h), g")                                               \
  X(27, reg_idx, "g, (l, h)")                                               \
  X(28, pinc_list, "(h)+, q")                                               \
  X(29, list_pinc, "q, (h)+")                                               \
  X(30, pdec_list, "-(h), q")                                               \
  X(31, list_pdec, "q, -(h)")                                               \
  X(32, umod_reg2, "(h, u)*, g, g")                                         \
  X(33, cmod_reg2, "(h, e)*, g, g")                                         \
  X(34, disp_reg2, "(e, h), g, g")

enum OperandFormat : uint8_t {
#define VORN_FORMAT_CODE(code, name, syntax) fmt_##name = code,
  VORN_OPERAND_FORMATS(VORN_FORMAT_CODE)
#undef VORN_FORMAT_CODE
};

namespace detail {
inline constexpr const char* kFormatSyntax[] = {
#define VORN_FORMAT_SYNTAX(code, name, syntax) syntax,
    VORN_OPERAND_FORMATS(VORN_FORMAT_SYNTAX)
#undef VORN_FORMAT_SYNTAX
};
constexpr bool codes_ascend() {
  int next = 0;
#define VORN_FORMAT_NEXT(code, name, syntax) \
  if (code != next++) return false;
  VORN_OPERAND_FORMATS(VORN_FORMAT_NEXT)
#undef VORN_FORMAT_NEXT
  return true;
}
static_assert(codes_ascend(), "the format codes are 0, 1, 2, ... in list order");
}  // namespace detail

// The number of format codes.
inline constexpr int fmt_count = static_cast<int>(std::size(detail::kFormatSyntax));

// The syntax of format `format`, or null (no such field, or no such code).
constexpr const char* format_syntax(int format) {
  return format >= 0 && format < fmt_count ? detail::kFormatSyntax[format] : nullptr;
}

// A set of formats: bit f stands for format f.
using FormatSet = uint64_t;
static_assert(fmt_count <= 64);

constexpr FormatSet format_bit(int format) {
  return format >= 0 && format < fmt_count ? FormatSet{1} << format : 0;
}

}  // namespace vorn
