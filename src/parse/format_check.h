// The operand-format check: is the format the parser found one that the
// line's keyword accepts?
#pragma once

#include "lex/keywords.h"
#include "parse/operand_record.h"

namespace vorn {

enum class FormatVerdict {
  accepted,  // carry the statement out
  refused,   // error 119: the statement is not carried out
  ignored,   // a directive with a format past its pattern: neither carried out nor reported
};

inline FormatVerdict check_format(const Keyword& keyword, OperandFormat format, bool directive) {
  const int positions = directive ? kDirectivePatternLength : kMnemonicPatternLength;
  if (format >= positions) return FormatVerdict::ignored;
  return keyword.pattern[format] == '1' ? FormatVerdict::accepted : FormatVerdict::refused;
}

}  // namespace vorn
