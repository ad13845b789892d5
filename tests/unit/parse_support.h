// Test support: parsing one operand field on its own, with the scanner and
// the operand parser, into an operand record.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lex/keywords.h"
#include "lex/scanner.h"
#include "parse/operand_parser.h"
#include "reports.h"

namespace vorn {

// Symbols from a map.
struct MapSymbols final : SymbolLookup {
  std::map<std::string, int32_t> values;
  bool lookup(std::string_view name, int32_t& value) const override {
    auto it = values.find(std::string(name));
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
};

struct ParsedField {
  OperandRecord record;
  ErrorList errors;
};

// Parses `field` (the text after a keyword) with the register table of the
// base set or, with `dsp`, of the DSP set; symbols come from `symbols`.
inline ParsedField parse_field(const std::string& field, bool dsp = false, const MapSymbols& symbols = {},
                               const OperandRules& base_rules = OperandRules{true, true, false, nullptr}) {
  std::vector<unsigned char> line(field.begin(), field.end());
  line.push_back(0xFF);
  Scanner scanner;
  scanner.reset(dsp ? kDspRegisters : kBaseRegisters, dsp ? kDspRegisterCount : kBaseRegisterCount);
  scanner.set_line(line.data(), line.data() + field.size());
  ParsedField out;
  OperandParser parser(scanner, symbols, out.errors);
  const int32_t no_labels[10] = {};
  OperandRules rules = base_rules;
  if (!rules.local_label_counts) rules.local_label_counts = no_labels;
  out.record = parser.parse(rules);
  return out;
}

}  // namespace vorn
