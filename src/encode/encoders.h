// Instruction encoding: an operand record and the instruction's address in,
// a 20-bit word (and any range errors) out.
#pragma once

#include <cstdint>

#include "diag/report.h"
#include "encode/opcode_tables.h"
#include "parse/operand_record.h"

namespace vorn {

// The word bits of field `kind` for `value` (a register number, a constant,
// or for the branch kinds the target) in an instruction at `address`.
uint32_t field_bits(int32_t value, int kind, uint32_t address);

// How a field's rule looks at the value: as it is, its low 16 bits
// (unsigned or signed), or the distance from the instruction to it.
enum class FieldView : uint8_t { whole, low16_unsigned, low16_signed, distance };

// The range rule of a field kind: the values it accepts, the message of a
// value outside them, the message of an odd value (kAnyParity: any value
// may be odd) and whether 0 is refused; `what` names the field as the
// manual does.
inline constexpr int16_t kAnyParity = -1;
struct FieldRule {
  FieldKind kind;
  FieldView view;
  int32_t lo, hi;
  int16_t range_message;
  int16_t odd_message;
  bool nonzero;
  const char* what;
};

// The rule of `kind`, or null for a kind with none (the registers).
const FieldRule* field_rule(int kind);
// The value the rule tests for operand value `v` at `address`.
constexpr int64_t field_checked_value(const FieldRule& rule, int32_t v, uint32_t address) {
  switch (rule.view) {
    case FieldView::low16_unsigned: return static_cast<uint16_t>(v);
    case FieldView::low16_signed: return static_cast<int16_t>(v);
    case FieldView::distance: return static_cast<int64_t>(static_cast<uint16_t>(v)) - address;
    case FieldView::whole: break;
  }
  return v;
}

// Tests `value` against the range rules of field `kind` in their order and
// reports every rule it breaks (errors with no text).
void check_field(int32_t value, int kind, uint32_t address, LineErrors& errors);

// What encoding an instruction takes: the mnemonic's token, the operands
// (whose format the format check has accepted) and the instruction's text
// address.
struct Instruction {
  int token = 0;
  const OperandRecord* operands = nullptr;
  uint32_t address = 0;
};

// The instruction word. With `check_ranges` (once symbol values are final)
// every operand value is tested against its field's rules; register lists
// are checked always. Problems go to `errors` (which may be null).
uint32_t encode_instruction(const Instruction& ins, bool check_ranges, LineErrors* errors);

// Whether encoding (token, format) can report anything before the values
// are final: only register lists can.
bool reports_before_values(int token, int format);

}  // namespace vorn
