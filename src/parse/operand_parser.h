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
  // defined(NAME): whether `name` is defined above the line being parsed.
  virtual bool defined_above(std::string_view name) const {
    int32_t value = 0;
    return lookup(name, value);
  }
  // The message for `name` undefined where every value is final.
  virtual int undefined_message(std::string_view) const { return msg_undefined; }
  // The value of ".": the address of the line being parsed.
  virtual int32_t current_address() const { return 0; }
  // Where the numeric local labels are not simply those of the source
  // (inside a macro expansion): writes into `name` (room for
  // kLocalLabelNameMax + 1 characters) the generated name of the label a
  // reference "Nb" or "Nf" to `digit` finds, and returns true. False: the
  // name follows from OperandRules::local_label_counts.
  virtual bool local_label_reference(int /*digit*/, bool /*backward*/, char* /*name*/) const { return false; }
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
  // Ask the symbol lookup for the names of "Nb" and "Nf"
  // (SymbolLookup::local_label_reference): inside a macro expansion.
  bool scoped_local_labels = false;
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
  // The engine alone, noting in record.comparison the comparison that gives
  // the value of the latest expression, if one does (for .assert).
  const OperandRecord& parse_noting_comparison(const OperandRules& rules);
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
    const uint16_t token = scanner_.token;
    if (token == tok_ident && scanner_.length == 7) [[unlikely]]
      return identifier_of_length_7();
    return token;
  }
  void perform_action() override;

 private:
  // The engine's host for a parse that notes comparisons (a host of its
  // own, so that the plain parse pays nothing for it).
  struct NotingHost {
    OperandParser& parser;
    uint16_t next_token() { return parser.next_token(); }
    void perform_action() { parser.perform_action_noting_comparison(); }
  };
  void perform_action_noting_comparison();
  uint16_t identifier_of_length_7() const;
  int32_t symbol_named_defined();
  void save_text(const char* s);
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
