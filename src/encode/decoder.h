// Instruction decoding: from a 20-bit word back to a source line.
//
// The decoder reads the same encoding rows and field geometry as the
// encoders (opcode_tables.h). For a word it collects the rows whose fixed
// bits match, reads each row's operands out of the word with field_extract,
// and keeps a row only when encoding those operands gives the word again,
// without a range message. Of the rows that remain (one mnemonic, possibly
// several source forms: "addt r1, r2" and "addt r1, r2, r2") it keeps the
// form with the fewest operands, so every word has one canonical line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "encode/opcode_tables.h"

namespace vorn {

// One decoded instruction: the encoding row and the operand record the
// operand parser would have built for its canonical source line.
struct DecodedInstruction {
  const EncodingRow* row = nullptr;
  int token = 0;                // mnemonic token
  int format = 0;               // operand format
  int register_count = 0;                // registers in registers, in source order
  int8_t registers[4] = {};        // as the operand record holds them (t 49, f 48)
  bool has_expr = false;
  int32_t expr = 0;             // the first expression: constant, address or target
  int expr_kind = -1;           // field kind the expression was read from
  bool has_list = false;
  std::string list;             // register-list string (the list formats)
  bool needs_dsp = false;       // mnemonic or register name of the DSP set only
};

// The instruction that gives `word` at text word address `address`, or
// nothing when no source line assembles to that word there. Branch words
// depend on the address: their operand is the target.
std::optional<DecodedInstruction> decode_instruction(uint32_t word, uint32_t address);

// Names for address operands: called with the value of a text address
// (jump and branch targets) or of a data address (direct loads and stores);
// returns the name to print, or null to print the number.
struct AddressNames {
  std::function<const std::string*(uint32_t)> text;
  std::function<const std::string*(uint32_t)> data;
};

// The source line of a decoded instruction: mnemonic, a blank and the
// operands, e.g. "addt r1, r2, r3" or "ldsh (-2, r8), r1".
std::string instruction_text(const DecodedInstruction& d, const AddressNames& names = {});

// decode_instruction and instruction_text in one step, without names.
std::optional<std::string> decode(uint32_t word, uint32_t address);

// Name of register number n as the operand record numbers registers
// (r0..rf 0..15, special registers 16..31, f 48, t 49), or null.
const char* register_name(int n);

}  // namespace vorn
