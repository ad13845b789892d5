// The steps of a statement that do not depend on where the line came from
// or on what the pass has seen before it: the keyword tables of an
// instruction set, the scan of the keyword, and the format check and
// encoding of an instruction. The line assembler and the instruction
// checker of the first pass on workers both go through them, so that a
// line handed to a worker is judged as the line assembler would judge it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "diag/report.h"
#include "driver/location.h"
#include "lex/keywords.h"
#include "lex/scanner.h"
#include "parse/operand_parser.h"
#include "parse/operand_record.h"
#include "symbols/symtab.h"

namespace vorn {

// The mnemonics and registers of an instruction set.
struct KeywordSet {
  const Keyword* mnemonics = kBaseMnemonics;
  int mnemonic_count = kBaseMnemonicCount;
  const Keyword* registers = kBaseRegisters;
  int register_count = kBaseRegisterCount;
};
KeywordSet keywords_of(InstructionSet isa);

// Scans the keyword at the scanner's position, in `table`: null, after the
// report, when the scan fails or finds no keyword of the table.
const Keyword* scan_keyword(Scanner& scanner, const Keyword* table, int count, bool directive, LineErrors& errors);

// The operand rules of an instruction: its values matter only once they
// are final (the second pass).
inline OperandRules instruction_rules(bool final_values, const int32_t* local_label_counts) {
  OperandRules rules;
  // The first pass needs only an instruction's length; its operand values
  // matter in the second.
  rules.look_up = final_values;
  rules.final_values = final_values;
  rules.note_unresolved = false;
  rules.local_label_counts = local_label_counts;
  return rules;
}

// The format check and encoding of the instruction `keyword` with the
// operand field `operands` at text address `address`: the words it takes
// (0 after a refused format) and, when values are final or the encoding
// has a check that does not wait for them, its word.
struct EncodedInstruction {
  uint32_t words = 0;
  uint32_t word = 0;
};
EncodedInstruction encode_checked(const Keyword& keyword, const OperandRecord& operands, uint32_t address,
                                  bool final_values, LineErrors& errors);

// Checks instruction lines as the first pass does, one at a time and on
// its own: for the first pass on worker threads, which hands its
// instruction lines to other threads.
class InstructionChecker final : private LineErrors, private SymbolLookup {
 public:
  InstructionChecker();
  InstructionChecker(const InstructionChecker&) = delete;
  InstructionChecker& operator=(const InstructionChecker&) = delete;

  // True when the instruction line `line`, whose mnemonic's scan starts at
  // `keyword_at`, is accepted under `isa` without a report. The line is
  // read where it is: an end mark must follow it (line.data()[line.size()]).
  bool check(std::string_view line, size_t keyword_at, InstructionSet isa);

 private:
  void error(int, ReportText, int) override { ++errors_; }
  // The first pass looks no instruction operand up.
  bool lookup(std::string_view, int32_t&) const override { return false; }

  Scanner scanner_;
  OperandParser parser_;
  int errors_ = 0;
};

}  // namespace vorn
