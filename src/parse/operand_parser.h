// The operand parser: runs the shift/reduce engine over one operand field
// and carries out the grammar's actions, which evaluate expressions and fill
// the operand record.
//
// It depends on the scanner (the tokens), a symbol lookup (the values of
// identifiers) and the line's error sink (syntax errors, undefined symbols).
#pragma once

#include <cstdint>
#include <string_view>

#include "diag/messages.h"
#include "diag/report.h"
#include "lex/scanner.h"
#include "parse/lr_engine.h"
#include "parse/operand_record.h"

namespace vorn {

// The values of symbols, for expressions.
class SymbolLookup {
 public:
  virtual ~SymbolLookup() = default;
  // Sets `value` and returns true when `name` is defined.
  virtual bool lookup(std::string_view name, int32_t& value) const = 0;
};

// How the symbols of one operand field are resolved.
struct OperandRules {
  // False: symbol values are not needed (they count as 0 and are not
  // looked up).
  bool look_up = true;
  // True once every symbol is defined (the second pass): an undefined
  // symbol is error 113, a division by zero error 135.
  bool final_values = false;
  // Note the symbols that are not defined in record.unresolved.
  bool note_unresolved = false;
  // Definitions met so far of each local-label digit, for the generated
  // names of "1f" and "1b".
  const int32_t* local_label_counts = nullptr;
};

class DirectParse;

class OperandParser final : private ParserHost {
 public:
  static constexpr int kStackLimit = 50;

  OperandParser(Scanner& scanner, const SymbolLookup& symbols, LineErrors& errors)
      : scanner_(scanner), symbols_(symbols), errors_(errors) {}

  // Parses the operand field from the scanner's position to the end of the
  // line into the record. A parse that cannot go on is reported (106, 107).
  // The common shapes are read directly (parse/direct_parser.cpp); any other
  // field is parsed again by the engine from the same place.
  const OperandRecord& parse(const OperandRules& rules);
  // The same with the engine alone: the definition the direct parse is
  // held to (by the tests and the fuzzer).
  const OperandRecord& parse_with_grammar(const OperandRules& rules);
  // The direct parse alone: false when it declines the field (the record
  // and the scanner are then in no particular state). Never reports.
  bool parse_direct_only(const OperandRules& rules);

  // The direct parse (parse/direct_parser.cpp) reads its tokens with
  // next_token() and carries out the grammar's actions with the routines
  // below, as the engine does: whatever they do, it does. In its run a
  // report is not made but declines the field (declined_).
  friend class DirectParse;
  // What the last parse found.
  const OperandRecord& record() const { return record_; }

  // ParserHost, for the engine.
  uint16_t next_token() override {
    if (!scanner_.scan()) [[unlikely]]
      scan_error();
    return scanner_.token;
  }
  void perform_action() override;

 private:
  void run_engine();
  bool run_direct();
  // Every report of a parse: made, or in the direct parse's run the end of it.
  void report(int number, ReportText text, int column);
  void scan_error();
  void add_expression(int32_t value) {
    if (record_.expression_count < OperandRecord::kMaxExpressions) [[likely]] {
      record_.expressions[record_.expression_count++] = value;
    } else {
      report(msg_too_many_expressions, nullptr, scanner_.token_column());
    }
  }
  void add_register(int token) {
    if (record_.register_count < OperandRecord::kMaxRegisters)
      record_.registers[record_.register_count++] = static_cast<int8_t>(token - tok_r0);
  }
  void save_text();
  int32_t resolve(const char* name, const char* final_name, const char* first_name);
  int32_t local_label_value(bool backward);
  int32_t binary(int op, int32_t a, int32_t b);
  void syntax_error(int number) { report(number, scanner_.token_text, scanner_.token_column()); }

  Scanner& scanner_;
  const SymbolLookup& symbols_;
  LineErrors& errors_;
  Parser engine_;
  ParseStackEntry stack_[kStackLimit];
  OperandRules rules_;
  OperandRecord record_;
  Scanner::Saved field_start_;  // where the field starts, for the engine after a declined direct parse
  bool direct_ = false;         // the direct parse is running
  bool declined_ = false;       // and has met what would be reported
};

}  // namespace vorn
