// The operand record: what the parse of one operand field found. The
// parser's actions fill it, the format check and the statement steps read
// it, the encoders turn it into an instruction word.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lex/scanner.h"
#include "parse/operand_format.h"

namespace vorn {

// A symbol an expression used before its definition, as written.
struct UnresolvedUse {
  std::string name;
  int expression = 0;  // index of the expression it stands in
};

// The comparison that produced the value of the latest expression, when a
// comparison did and the parse was asked to note it (for the report of a
// failed assertion).
struct Comparison {
  bool valid = false;
  uint16_t op = 0;  // 10..15: == != < <= > >= (the parser's operator index)
  int32_t left = 0, right = 0;
};

struct OperandRecord {
  static constexpr int kMaxExpressions = 32;
  static constexpr int kMaxRegisters = 20;
  static constexpr size_t kNameMax = 81;

  OperandFormat format = fmt_none;
  int expression_count = 0;
  int32_t expressions[kMaxExpressions] = {};
  int register_count = 0;
  int8_t registers[kMaxRegisters] = {};  // register numbers (token - tok_r0), left to right
  int text_count = 0;                     // identifiers and strings of the line
  // The line's first identifier or string, cut to a symbol name's length:
  // the name a constant definition defines.
  char first_text[kNameMax + 1] = {};
  // The latest identifier or string: a string operand, a register list.
  char text[Scanner::kTextMax + 1] = {};
  // Symbols used before their definition (collected only when asked for).
  std::vector<UnresolvedUse> unresolved;
  Comparison comparison;
  // A value of the field waits for the final values: a symbol or local
  // label that the lookup did not find, or a division by zero. Without it
  // the field, looked up where it stands, has the values (and the reports)
  // it has once every symbol is defined.
  bool awaits_final = false;

  int8_t reg(int i) const { return i < register_count ? registers[i] : 0; }
  int32_t expr(int i) const { return i < expression_count ? expressions[i] : 0; }

  void clear() {
    format = fmt_none;
    expression_count = 0;
    register_count = 0;
    text_count = 0;
    first_text[0] = '\0';
    text[0] = '\0';
    unresolved.clear();
    comparison.valid = false;
    awaits_final = false;
  }
};

}  // namespace vorn
