// Where the operands of a field stand as written: the registers,
// expressions and strings of an operand field with their columns, for
// reports that point at one operand. It reads the text only (no values, no
// symbols), so it can look at a line again after its parse reported.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lex/keywords.h"
#include "parse/operand_format.h"
#include "parse/operand_record.h"

namespace vorn {

struct OperandSpan {
  enum class Kind : uint8_t { reg, expression, string };
  Kind kind = Kind::expression;
  std::string_view text;  // as written, blanks around it left out
  int column = 0;         // of its first character, 1-based
  int end_column = 0;     // just past its last character
};

// The operands of `field` (an operand field that starts at column
// `field_column` of its line and runs to the line's end or its comment):
// each register, expression and string in order of writing, the
// parentheses and the postfix marks of the address forms taken off. A name
// is a register when `registers` (of `count` entries) has it.
std::vector<OperandSpan> operand_spans(std::string_view field, int field_column, const Keyword* registers,
                                       int count);

// Where the comment of `field` starts: its first ";" outside strings and
// character constants (a backslash inside one takes the character after
// it along); the size of `field` when it has none.
size_t comment_start(std::string_view field);

// The end of the operand field: the column just past its last character
// that is not a blank or part of the comment.
int operand_field_end(std::string_view field, int field_column);

// The operand form `format` in the manual's notation ("(An)+, Rg"), from
// the format list; a form with a condition is two ("e, t", "e, f").
std::vector<std::string> operand_form_notation(int format);

}  // namespace vorn
