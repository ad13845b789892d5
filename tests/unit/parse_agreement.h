// Test support: does the direct operand parse agree with the grammar's
// engine on one field? Used by the unit tests and the operand fuzz target.
//
// The field is parsed three times, each with a fresh scanner: by the engine
// alone (the definition), by the direct parse alone, and by the parse the
// assembler uses (direct, falling back to the engine). They agree when
//   - the assembler's parse leaves the engine's record, the engine's reports
//     and the engine's scanner state;
//   - a field the direct parse accepts gives no report in the engine and
//     the same record and scanner state as the engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lex/keywords.h"
#include "lex/scanner.h"
#include "parse/operand_parser.h"
#include "parse/operand_record.h"
#include "reports.h"

namespace vorn {

// Symbols from a map.
struct FieldSymbols final : SymbolLookup {
  std::map<std::string, int32_t, std::less<>> values;
  bool lookup(std::string_view name, int32_t& value) const override {
    auto it = values.find(name);
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
};

struct FieldParse {
  OperandRecord record;
  std::vector<ErrorList::Entry> reports;
  Scanner::Saved end{};  // the scanner as the parse left it
  std::string end_text;   // and its token_text
  const unsigned char* line = nullptr;
  bool accepted = true;  // the direct parse alone: whether it took the field
};

enum class ParseWay { grammar, direct, assembler };

inline FieldParse parse_field_way(const std::vector<unsigned char>& line, size_t length, bool dsp,
                                  const SymbolLookup& symbols, const OperandRules& rules, ParseWay way) {
  Scanner scanner;
  scanner.reset(dsp ? kDspRegisters : kBaseRegisters, dsp ? kDspRegisterCount : kBaseRegisterCount);
  scanner.set_line(line.data(), line.data() + length);
  // What the keyword before the field leaves in the scanner.
  std::strcpy(scanner.token_text, "kw");
  ErrorList errors;
  OperandParser parser(scanner, symbols, errors);
  FieldParse out;
  switch (way) {
    case ParseWay::grammar: parser.parse_with_grammar(rules); break;
    case ParseWay::direct: out.accepted = parser.parse_direct_only(rules); break;
    case ParseWay::assembler: parser.parse(rules); break;
  }
  out.record = parser.record();
  out.reports = errors.entries;
  scanner.save(out.end);
  out.end_text = scanner.token_text;
  out.line = line.data();
  return out;
}

// What differs between two records, or "".
inline std::string record_difference(const OperandRecord& a, const OperandRecord& b) {
  std::ostringstream d;
  if (a.format != b.format) d << "format " << int(a.format) << " vs " << int(b.format) << "; ";
  if (a.expression_count != b.expression_count ||
      !std::equal(a.expressions, a.expressions + a.expression_count, b.expressions))
    d << "expressions differ; ";
  if (a.register_count != b.register_count || !std::equal(a.registers, a.registers + a.register_count, b.registers))
    d << "registers differ; ";
  if (a.text_count != b.text_count) d << "text count " << a.text_count << " vs " << b.text_count << "; ";
  if (std::strcmp(a.first_text, b.first_text) != 0) d << "first text '" << a.first_text << "' vs '" << b.first_text << "'; ";
  if (std::strcmp(a.text, b.text) != 0) d << "text '" << a.text << "' vs '" << b.text << "'; ";
  bool same_unresolved = a.unresolved.size() == b.unresolved.size();
  for (size_t i = 0; same_unresolved && i < a.unresolved.size(); ++i)
    same_unresolved = a.unresolved[i].name == b.unresolved[i].name && a.unresolved[i].expression == b.unresolved[i].expression;
  if (!same_unresolved) d << "unresolved uses differ; ";
  if (a.awaits_final != b.awaits_final) d << "awaits final " << a.awaits_final << " vs " << b.awaits_final << "; ";
  return d.str();
}

inline std::string reports_text(const std::vector<ErrorList::Entry>& r) {
  std::ostringstream s;
  for (const ErrorList::Entry& e : r) s << e.number << "@" << e.column << (e.has_text ? ":" + e.text : "") << " ";
  return s.str();
}

inline std::string scanner_difference(const FieldParse& a, const FieldParse& b) {
  const Scanner::Saved &x = a.end, &y = b.end;
  std::ostringstream d;
  if (x.read_pos - a.line != y.read_pos - b.line) d << "read position; ";
  if (x.token_start - a.line != y.token_start - b.line) d << "token start; ";
  if (x.token != y.token || x.value != y.value || x.length != y.length || x.error != y.error ||
      x.pending != y.pending || x.at_eol != y.at_eol || x.keyword_found != y.keyword_found ||
      a.end_text != b.end_text)
    d << "token state; ";
  return d.str();
}

struct Agreement {
  bool direct_accepted = false;
  std::vector<ErrorList::Entry> reports;  // the engine's
  OperandRecord record;                   // the engine's
  std::string difference;                 // "" when the parses agree
};

inline Agreement check_agreement(const std::string& field, bool dsp, const SymbolLookup& symbols,
                                 const OperandRules& rules) {
  std::vector<unsigned char> line(field.begin(), field.end());
  line.push_back(0xFF);
  const FieldParse g = parse_field_way(line, field.size(), dsp, symbols, rules, ParseWay::grammar);
  const FieldParse d = parse_field_way(line, field.size(), dsp, symbols, rules, ParseWay::direct);
  const FieldParse a = parse_field_way(line, field.size(), dsp, symbols, rules, ParseWay::assembler);
  Agreement out;
  out.direct_accepted = d.accepted;
  out.reports = g.reports;
  out.record = g.record;
  std::string diff;
  if (!d.reports.empty()) diff += "the direct parse reported " + reports_text(d.reports) + "; ";
  if (d.accepted) {
    if (!g.reports.empty()) diff += "direct accepted a field the grammar reports: " + reports_text(g.reports) + "; ";
    if (std::string r = record_difference(d.record, g.record); !r.empty()) diff += "direct record: " + r;
    if (std::string s = scanner_difference(d, g); !s.empty()) diff += "direct scanner: " + s;
  }
  if (std::string r = record_difference(a.record, g.record); !r.empty()) diff += "record: " + r;
  if (reports_text(a.reports) != reports_text(g.reports))
    diff += "reports " + reports_text(a.reports) + "vs " + reports_text(g.reports) + "; ";
  if (std::string s = scanner_difference(a, g); !s.empty()) diff += "scanner: " + s;
  out.difference = diff;
  return out;
}

// The symbols and the rules of the passes the tests and the fuzzer use.
inline FieldSymbols agreement_symbols() {
  FieldSymbols s;
  s.values = {{"a", 5},          {"b", -3},          {"zero", 0},         {"big", 0x7FFFFFFF},
              {"min", INT32_MIN}, {"neg", -1},        {"L1I0000", 0x40},   {"L2I0001", 0x41}};
  return s;
}

// Local labels 1 and 2 defined once and twice so far: 1b and 2b are
// defined, 1f and 2f are not.
inline const int32_t kAgreementLabelCounts[10] = {0, 1, 2, 0, 0, 0, 0, 0, 0, 0};

inline OperandRules agreement_rules(int pass_kind) {
  OperandRules r;
  r.local_label_counts = kAgreementLabelCounts;
  switch (pass_kind) {
    case 0: r.look_up = true; r.final_values = true; break;     // the second pass
    case 1: r.look_up = true; r.note_unresolved = true; break;   // .org, .p2align, .set in the first pass
    case 2: r.look_up = false; break;                             // an instruction in the first, its word not kept
    default: r.look_up = true; break;                             // another directive in the first, an instruction whose word is kept
  }
  return r;
}
inline constexpr int kAgreementPassKinds = 4;

// The symbols of one line in either pass: those defined above it (the
// agreement symbols) and, in the second pass, those further down as well
// ("later", and the next labels 1 and 2, which 1f and 2f name); defined()
// is true for those above it in both passes, as in the assembler.
struct PassSymbols final : SymbolLookup {
  explicit PassSymbols(bool second_pass) : second(second_pass) {
    above = agreement_symbols();
    below.values = {{"later", 9}, {"L1I0001", 0x50}, {"L2I0002", 0x51}};
  }
  bool lookup(std::string_view name, int32_t& value) const override {
    return above.lookup(name, value) || (second && below.lookup(name, value));
  }
  bool defined_above(std::string_view name) const override {
    int32_t value = 0;
    return above.lookup(name, value);
  }
  int32_t current_address() const override { return 0x123; }
  bool second;
  FieldSymbols above, below;
};

// What the first pass keeps of an instruction's field holds in the second:
// a field that the first pass's parse with lookups (pass kind 3) takes
// without a report and with no value awaiting the final ones has the same
// record in the second pass's parse, which reports nothing either. "" or
// what differs.
inline std::string kept_field_difference(const std::string& field, bool dsp) {
  std::vector<unsigned char> line(field.begin(), field.end());
  line.push_back(0xFF);
  const PassSymbols first_symbols(false), second_symbols(true);
  const FieldParse first =
      parse_field_way(line, field.size(), dsp, first_symbols, agreement_rules(3), ParseWay::assembler);
  if (!first.reports.empty() || first.record.awaits_final) return "";
  const FieldParse second =
      parse_field_way(line, field.size(), dsp, second_symbols, agreement_rules(0), ParseWay::assembler);
  std::string diff;
  if (!second.reports.empty()) diff += "the second pass reports " + reports_text(second.reports) + "; ";
  if (std::string r = record_difference(first.record, second.record); !r.empty()) diff += "record: " + r;
  return diff;
}

}  // namespace vorn
