// Fuzz target: the direct operand parse against the grammar's engine. The
// first input byte picks the instruction set (bit 0) and the pass (bits 1
// and 2: second pass, a first-pass directive whose values are needed, a
// first-pass instruction, another first-pass directive); the bytes after it,
// up to a line break or the end mark 0xFF, are one operand field. The
// parse the assembler uses must leave the engine's record, reports and
// scanner state, and a field the direct parse takes must be one the engine
// takes without a report; and a field the first pass's parse with lookups
// takes as final (no report, nothing awaiting the final values) must give
// the same record in the second pass, without a report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "parse_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool dsp = data[0] & 1;
  const int kind = (data[0] >> 1) % vorn::kAgreementPassKinds;
  std::string field;
  for (size_t i = 1; i < size && data[i] != '\n' && data[i] != 0xFF; ++i) field += static_cast<char>(data[i]);
  static const vorn::FieldSymbols symbols = vorn::agreement_symbols();
  const vorn::Agreement a = vorn::check_agreement(field, dsp, symbols, vorn::agreement_rules(kind));
  if (!a.difference.empty()) {
    std::fprintf(stderr, "fuzz invariant broken: the operand parses differ on '%s' (pass kind %d): %s\n",
                 field.c_str(), kind, a.difference.c_str());
    std::abort();
  }
  // What the first pass takes as final of a field parses alike in the
  // second, which then takes the word the first kept.
  if (const std::string k = vorn::kept_field_difference(field, dsp); !k.empty()) {
    std::fprintf(stderr, "fuzz invariant broken: '%s' parses otherwise in the second pass than the first kept: %s\n",
                 field.c_str(), k.c_str());
    std::abort();
  }
  return 0;
}
