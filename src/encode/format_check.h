// The operand-format check: is the format the parser found one that the
// line's keyword accepts? A mnemonic accepts the formats it has encoding
// rows for; a directive the formats its operands are read in.
#pragma once

#include <initializer_list>

#include "encode/opcode_tables.h"
#include "lex/keywords.h"
#include "lex/tokens.h"
#include "parse/operand_format.h"

namespace vorn {

enum class FormatVerdict {
  accepted,  // carry the statement out
  refused,   // msg_addressing_mode: the statement is not carried out
  ignored,   // a directive with one of the last formats: neither carried out nor reported
};

constexpr FormatSet format_set(std::initializer_list<OperandFormat> formats) {
  FormatSet s = 0;
  for (OperandFormat f : formats) s |= format_bit(f);
  return s;
}

// The formats directive `token` accepts. The macro, conditional and
// repetition directives are carried out by the expansion layer, which reads
// their operands itself; theirs say what the operand parser would see.
constexpr FormatSet directive_formats(int token) {
  switch (token) {
    case tok_text:
    case tok_data:
    case tok_else:
    case tok_endif:
    case tok_endm:
    case tok_endr:
    case tok_exitm:
      return format_set({fmt_none});
    case tok_ascii:
    case tok_asciz:
    case tok_include:
    case tok_error_directive:
    case tok_warning:
      return format_set({fmt_string});
    case tok_org:
    case tok_adrofs:
    case tok_p2align:
    case tok_if:
    case tok_elif:
    case tok_ifdef:
    case tok_ifndef:
    case tok_rept:
      return format_set({fmt_expr});
    case tok_byte:
    case tok_short:
    case tok_long:
      return format_set({fmt_expr_list, fmt_expr, fmt_expr_pair});
    case tok_set:
      return format_set({fmt_expr_pair});
    case tok_space:
      return format_set({fmt_expr, fmt_expr_pair});
    case tok_isa:
      return format_set({fmt_string, fmt_reg});
    default:  // .macro, .irp, and .assert, .assign and .incbin, which read their operands themselves
      return 0;
  }
}

// A directive whose field has this format or a later one is neither carried
// out nor reported (directives have always let these shapes pass unseen).
inline constexpr int kFirstUncheckedDirectiveFormat = fmt_pdec_list;

inline FormatVerdict check_format(const Keyword& keyword, OperandFormat format, bool directive) {
  if (directive && format >= kFirstUncheckedDirectiveFormat) return FormatVerdict::ignored;
  const FormatSet accepted = directive ? directive_formats(keyword.token) : instruction_formats(keyword.token);
  return accepted & format_bit(format) ? FormatVerdict::accepted : FormatVerdict::refused;
}

}  // namespace vorn
