/*
 * Takes an instruction from its mnemonic to its word: the keyword tables are chosen, the mnemonic
 * is scanned, and the operand format is checked before anything is encoded. InstructionChecker
 * runs these steps on one line with values not final, receiving the reports itself and only
 * counting them. Its scanner, parser and count are reused from line to line, so threads must not
 * share a checker.
 */
#include "driver/statement_steps.h"

#include "diag/messages.h"
#include "encode/encoders.h"
#include "io/source_reader.h"
#include "encode/format_check.h"

namespace vorn {

KeywordSet keywords_of(InstructionSet isa) {
  if (isa == InstructionSet::dsp) return {kDspMnemonics, kDspMnemonicCount, kDspRegisters, kDspRegisterCount};
  // Empty braces keep KeywordSet's member defaults, the base tables.
  return {};
}

const Keyword* scan_keyword(Scanner& scanner, const Keyword* table, int count, bool directive, LineErrors& errors) {
  scanner.use_keywords(table, count);
  scanner.pending = 0;
  if (!scanner.scan()) {
    errors.error(scanner.error, scanner.token_text, scanner.token_column());
    return nullptr;
  }
  if (!scanner.keyword_found) {
    errors.error(directive ? msg_unknown_directive : msg_unknown_mnemonic, scanner.token_text,
                 scanner.token_column());
    return nullptr;
  }
  return scanner.keyword_found;
}

EncodedInstruction encode_checked(const Keyword& keyword, const OperandRecord& operands, uint32_t address,
                                  bool final_values, LineErrors& errors) {
  EncodedInstruction r;
  switch (check_format(keyword, operands.format, false)) {
    // Nothing is reported here; the zero word count alone tells the caller.
    case FormatVerdict::ignored:
      return r;
    case FormatVerdict::refused:
      errors.error(msg_addressing_mode);
      return r;
    case FormatVerdict::accepted:
      break;
  }
  r.words = 1;
  // The first pass needs only the instruction's length (one word), unless
  // the encoding has a check that does not wait for the values.
  if (!final_values && !reports_before_values(keyword.token, operands.format)) return r;
  // Before values are final this checks register-list names but no ranges.
  r.word = encode_instruction({keyword.token, &operands, address}, final_values, &errors);
  return r;
}

InstructionChecker::InstructionChecker() : parser_(scanner_, *this, *this) {}

bool InstructionChecker::check(std::string_view line, size_t keyword_at, InstructionSet isa) {
  static constexpr int32_t kNoLocalLabels[10] = {};
  errors_ = 0;
  const KeywordSet keywords = keywords_of(isa);
  const auto* text = reinterpret_cast<const unsigned char*>(line.data());
  scanner_.set_line(text, text + line.size());
  scanner_.keyword_found = nullptr;
  scanner_.set_pos(text + keyword_at);
  const Keyword* keyword = scan_keyword(scanner_, keywords.mnemonics, keywords.mnemonic_count, false, *this);
  if (!keyword) return false;
  // The operands need the register table in place of the mnemonics, so this must precede the
  // parse.
  scanner_.use_keywords(keywords.registers, keywords.register_count);
  const OperandRecord& operands = parser_.parse(instruction_rules(false, kNoLocalLabels));
  // The address matters to no check that does not wait for the values.
  const EncodedInstruction encoded = encode_checked(*keyword, operands, 0, false, *this);
  // Both tests are needed: an ignored format leaves errors_ at 0 but words at 0 too, while an
  // unknown list register gives words 1 and errors_ 1.
  return encoded.words == 1 && errors_ == 0;
}

}  // namespace vorn
