// The semantic actions of the operand grammar: they evaluate expressions and
// fill the operand record (registers, expression values, texts, format).
#include "parse/operand_parser.h"

#include <array>
#include <climits>
#include <cstring>
#include <string>

#include "diag/messages.h"
#include "parse/grammar.h"
#include "parse/lr_engine_loop.h"
#include "parse/operators.h"
#include "symbols/symtab.h"

namespace vorn {

const OperandRecord& OperandParser::parse_with_grammar(const OperandRules& rules) {
  rules_ = rules;
  record_.clear();
  run_engine();
  return record_;
}

const OperandRecord& OperandParser::parse_noting_comparison(const OperandRules& rules) {
  rules_ = rules;
  record_.clear();
  NotingHost noting{*this};
  const int r = engine_.parse_with(stack_, kStackLimit, noting);
  if (r == 1) errors_.error(msg_parse_aborted, scanner_.token_text, scanner_.token_column());
  if (r == 2) errors_.error(msg_parse_overflow, scanner_.token_text, scanner_.token_column());
  return record_;
}

bool OperandParser::parse_direct_only(const OperandRules& rules) {
  rules_ = rules;
  record_.clear();
  return run_direct();
}

void OperandParser::report(int number, ReportText text, int column) {
  if (direct_) {
    declined_ = true;  // the direct parse takes no field that gives a report
    return;
  }
  errors_.error(number, text, column);
}

void OperandParser::run_engine() {
  const int r = engine_.parse_with(stack_, kStackLimit, *this);
  if (r == 1) errors_.error(msg_parse_aborted, scanner_.token_text, scanner_.token_column());
  if (r == 2) errors_.error(msg_parse_overflow, scanner_.token_text, scanner_.token_column());
}

void OperandParser::scan_error() { report(scanner_.error, scanner_.token_text, scanner_.token_column()); }

// "defined" is an identifier to the scanner; the grammar gives it a symbol
// of its own, for defined(NAME).
uint16_t OperandParser::identifier_of_length_7() const {
  return std::memcmp(scanner_.token_text, "defined", 7) == 0 ? tok_defined : tok_ident;
}

void OperandParser::save_text() {
  OperandRecord& rec = record_;
  std::strcpy(rec.text, scanner_.token_text);
  if (rec.text_count == 0) {
    // The first text of the line names what .set defines: at most 81 characters.
    size_t n = std::strlen(scanner_.token_text);
    if (n > OperandRecord::kNameMax) n = OperandRecord::kNameMax;
    std::memcpy(rec.first_text, scanner_.token_text, n);
    rec.first_text[n] = '\0';
  }
  ++rec.text_count;
}

void OperandParser::save_text(const char* s) {
  OperandRecord& rec = record_;
  std::strcpy(rec.text, s);
  if (rec.text_count == 0) {
    size_t n = std::strlen(s);
    if (n > OperandRecord::kNameMax) n = OperandRecord::kNameMax;
    std::memcpy(rec.first_text, s, n);
    rec.first_text[n] = '\0';
  }
  ++rec.text_count;
}

// A symbol that happens to be named "defined" (its token was read after the
// name: the text is no longer the scanner's).
int32_t OperandParser::symbol_named_defined() {
  save_text("defined");
  return resolve(record_.text, record_.text, record_.text);
}

// The value of the symbol `name`; 0 while it is not defined. Reports name
// it as `final_name` in the second pass and as `first_name` in the first.
int32_t OperandParser::resolve(const char* name, const char* final_name, const char* first_name) {
  if (!rules_.look_up) return 0;
  int32_t value = 0;
  if (symbols_.lookup(name, value)) return value;
  record_.awaits_final = true;
  if (rules_.final_values) {
    report(symbols_.undefined_message(name), final_name, scanner_.token_column());
  } else if (rules_.note_unresolved) {
    record_.unresolved.push_back({first_name, record_.expression_count});
  }
  return 0;
}

// A reference "Nf" or "Nb" to the next or the last definition of local
// label N, looked up under its generated name (which the record keeps as its
// latest text).
int32_t OperandParser::local_label_value(bool backward) {
  const int32_t d = scanner_.value;
  if (d >= 0 && d <= 9) {
    if (!rules_.scoped_local_labels || !symbols_.local_label_reference(static_cast<int>(d), backward, record_.text))
      local_label_name(d, rules_.local_label_counts[d] - (backward ? 1 : 0), record_.text);
    if (!rules_.look_up) return 0;
    int32_t value = 0;
    if (symbols_.lookup(record_.text, value)) return value;
  } else if (!rules_.look_up) {
    return 0;  // only the digits 0..9 name local labels
  }
  // Undefined: reported under the generated name in the second pass (or as
  // written, past 9), noted as written in the first.
  record_.awaits_final = true;
  if (!rules_.final_values && !rules_.note_unresolved) return 0;
  char written[Scanner::kTextMax + 2];
  const size_t n = std::strlen(scanner_.token_text);
  std::memcpy(written, scanner_.token_text, n);
  written[n] = backward ? 'b' : 'f';
  written[n + 1] = '\0';
  if (rules_.final_values) {
    report(msg_undefined, d >= 0 && d <= 9 ? record_.text : written, scanner_.token_column());
  } else if (rules_.note_unresolved && d >= 0 && d <= 9) {
    // A reference past 9 names no label at all, not one defined further
    // down: value 0 in the first pass, 113 in the second, as elsewhere.
    record_.unresolved.push_back({written, record_.expression_count});
  }
  return 0;
}

int32_t OperandParser::binary(int op, int32_t a, int32_t b) {
  bool by_zero = false;
  const int32_t v = binary_value(op, a, b, by_zero);
  // A forward-referenced divisor is 0 throughout the first pass; only the
  // second knows the real value.
  if (by_zero) {
    record_.awaits_final = true;
    if (rules_.final_values) report(msg_div_zero, nullptr, 0);
  }
  return v;
}

namespace {

// What each action code does, read once off the grammar: set the format,
// store a register, report a syntax error, compute an operator, or one of
// the few actions of their own.
enum class Does : uint8_t { other, format, reg, report, binop };
struct ActionInfo {
  Does does;
  int16_t arg;  // the format, register token, message or operator index
};

constexpr std::array<ActionInfo, grammar::act_count> make_actions() {
  using namespace grammar;
  std::array<ActionInfo, act_count> t{};
  for (int a = 0; a < act_count; ++a) {
    if (int f = format_of_action(a); f >= 0) {
      t[a] = {Does::format, static_cast<int16_t>(f)};
    } else if (uint16_t r = register_of_action(a); r != 0) {
      t[a] = {Does::reg, static_cast<int16_t>(r)};
    } else if (int m = report_of_action(a); m >= 0) {
      t[a] = {Does::report, static_cast<int16_t>(m)};
    } else if (a >= act_add && a <= act_shl) {
      // Binary operators come in grammar order, each followed by its error code.
      t[a] = {Does::binop, static_cast<int16_t>((a - act_add) / 2)};
    } else if (a >= act_eq && a <= act_lor) {
      t[a] = {Does::binop, static_cast<int16_t>(10 + (a - act_eq) / 2)};
    }
  }
  return t;
}
constexpr std::array<ActionInfo, grammar::act_count> kActions = make_actions();

}  // namespace

void OperandParser::perform_action() {
  using namespace grammar;
  const int a = engine_.action_code;
  const ParseStackEntry* top = engine_.top_entry;  // top[-k]: k-th symbol from the end
  if (a < 0 || a >= act_count) return;
  const ActionInfo& info = kActions[a];
  int32_t& value = engine_.reduction_value;
  switch (info.does) {
    case Does::format: record_.format = static_cast<OperandFormat>(info.arg); return;
    case Does::reg: add_register(info.arg); return;
    case Does::report: syntax_error(info.arg); return;
    case Does::binop: value = binary(info.arg, top[-2].value, top[0].value); return;
    case Does::other: break;
  }
  switch (a) {
    case act_symref:
    case act_strop: save_text(); break;
    case act_expr1:
    case act_expr2: add_expression(top[0].value); break;
    case act_disp: add_expression(top[-3].value); break;
    case act_cmod: add_expression(top[-2].value); break;
    case act_term: value = top[0].value; break;
    case act_number: value = scanner_.value; break;
    case act_symval: value = resolve(record_.text, record_.text, record_.text); break;
    case act_lfwd: value = local_label_value(false); break;
    case act_lbwd: value = local_label_value(true); break;
    case act_paren: value = top[-1].value; break;
    case act_neg: value = static_cast<int32_t>(0u - static_cast<uint32_t>(top[0].value)); break;
    case act_pos: value = top[0].value; break;
    case act_not: value = ~top[0].value; break;
    case act_lnot: value = top[0].value == 0; break;
    case act_here: value = symbols_.current_address(); break;
    case act_defined: value = rules_.look_up && symbols_.defined_above(record_.text); break;
    case act_defined_name: value = symbol_named_defined(); break;
    default: break;
  }
}

// An action, and what it makes of the comparison noted so far: a
// comparison notes its operands; any other operator applied to the result,
// or a new operand, makes the value no comparison (brackets and the end of
// the expression keep it).
void OperandParser::perform_action_noting_comparison() {
  using namespace grammar;
  const int a = engine_.action_code;
  const ParseStackEntry* top = engine_.top_entry;
  const int32_t left = a >= 0 && a < act_count && kActions[a].does == Does::binop ? top[-2].value : 0;
  const int32_t right = top[0].value;
  perform_action();
  if (a < 0 || a >= act_count) return;
  const ActionInfo& info = kActions[a];
  if (info.does == Does::binop) {
    if (info.arg >= 10 && info.arg <= 15) {
      record_.comparison = {true, static_cast<uint16_t>(info.arg), left, right};
    } else {
      record_.comparison.valid = false;
    }
  } else if (info.does == Does::other && a != act_term && a != act_paren && a != act_pos && a != act_expr1 &&
             a != act_expr2) {
    record_.comparison.valid = false;
  }
}

}  // namespace vorn
