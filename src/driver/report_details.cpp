// The details of reports for the machine channels: the value and range of
// an operand out of range, the forms a mnemonic accepts, a register of the
// wrong kind, the names meant by a misspelled one, the paths an include was
// looked for under and the earlier reports that explain later ones. Worked
// out only when a machine channel is on (RunSetup::explain); the console
// and the log never show them.
#include <algorithm>
#include <cstring>

#include "diag/messages.h"
#include "driver/line_assembler.h"
#include "encode/encoders.h"
#include "encode/format_check.h"
#include "lex/charclass.h"
#include "parse/operand_spans.h"

namespace vorn {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The edit distance of a and b, letter case ignored, a swap of two
// neighbours counting as one edit; anything above `limit` is limit + 1.
size_t edit_distance(std::string_view a, std::string_view b, size_t limit) {
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
  std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    size_t best = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
      best = std::min(best, row[j]);
    }
    if (best > limit) return limit + 1;
    before.swap(last);
    last.swap(row);
  }
  return std::min(last[b.size()], limit + 1);
}

// Collects the names closest to a misspelled one: at most two edits (one
// for names of up to three characters), at most three names, closest
// first and then in byte order.
class Suggestions {
 public:
  explicit Suggestions(std::string_view name) : name_(name), limit_(name.size() <= 3 ? 1 : 2) {}
  void offer(std::string_view candidate) {
    if (candidate.empty() || candidate == name_) return;
    const size_t d = edit_distance(name_, candidate, limit_);
    if (d > limit_) return;
    found_.emplace_back(d, std::string(candidate));
  }
  std::vector<std::string> best() {
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    std::vector<std::string> out;
    for (const auto& f : found_) {
      if (out.size() == 3 || f.first > found_.front().first) break;
      out.push_back(f.second);
    }
    return out;
  }

 private:
  std::string_view name_;
  size_t limit_;
  std::vector<std::pair<size_t, std::string>> found_;
};

std::string decimal(int64_t v) { return std::to_string(v); }

// "a" or "an" before a field's name ("an 8-bit unsigned constant").
std::string article(std::string_view what) {
  return !what.empty() && std::strchr("aeiou8", what[0]) ? "an" : "a";
}

// "700", or "LIMIT+200 = 700" when the operand is written otherwise.
std::string value_as_written(std::string_view written, int64_t value) {
  const std::string computed = decimal(value);
  if (written.empty() || written == computed) return computed;
  return std::string(written) + " = " + computed;
}

// A parse that reports nothing.
class SilentErrors final : public LineErrors {
 public:
  void error(int, ReportText, int) override { ++count; }
  int count = 0;
};

}  // namespace

// Where the operand field of the current line starts: past a local
// label, the blanks, the keyword (and the "." of a directive).
size_t LineAssembler::operand_field_start() const {
  const std::string_view l = line();
  size_t p = 0;
  if (l.size() >= 2 && l[0] >= '0' && l[0] <= '9' && l[1] == ':') p = 2;
  while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
  if (p < l.size() && l[p] == '.') ++p;
  while (p < l.size() && kIdentifierChar[static_cast<unsigned char>(l[p])]) ++p;
  return p;
}

// Whether the instruction line `text`, its operand field from `field_start`,
// parses without a report into a form the line's mnemonic has.
bool LineAssembler::accepted_silently(const std::string& text, size_t field_start) const {
  std::vector<unsigned char> bytes(text.begin(), text.end());
  bytes.push_back(SourceReader::kEndMark);
  Scanner scanner;
  scanner.reset(keywords_.registers, keywords_.register_count);
  scanner.set_line(bytes.data(), bytes.data() + text.size());
  scanner.set_pos(bytes.data() + field_start);
  SilentErrors errors;
  OperandParser parser(scanner, *this, errors);
  OperandRules rules;
  rules.look_up = false;
  rules.local_label_counts = loc_.local_label_counts;  // "1f" names a local label even unlooked-up
  const OperandRecord& ops = parser.parse(rules);
  return errors.count == 0 && find_encoding(keyword_->token, ops.format) != nullptr;
}

// A value outside its field's range: which operand, written how, computed
// to what, and what the field takes.
bool LineAssembler::explain_range(int number, ReportDetail& d) const {
  if (!keyword_ || kind_ != LineKind::instruction) return false;
  const EncodingRow* row = find_encoding(keyword_->token, operands_.format);
  if (!row) return false;
  const size_t start = operand_field_start();
  const std::vector<OperandSpan> spans =
      operand_spans(line().substr(start), static_cast<int>(start) + 1, keywords_.registers, keywords_.register_count);
  auto nth = [&](OperandSpan::Kind kind, int n) -> const OperandSpan* {
    for (const OperandSpan& s : spans)
      if (s.kind == kind && n-- == 0) return &s;
    return nullptr;
  };
  for (int i = 0; i < row->ops.count; ++i) {
    const FieldInsert& f = row->ops.at[i];
    int32_t value = 0;
    int kind = f.kind;
    const OperandSpan* span = nullptr;
    switch (f.from) {
      case Operand::reg0:
      case Operand::reg1:
      case Operand::reg2:
      case Operand::reg3: {
        const int n = static_cast<int>(f.from) - static_cast<int>(Operand::reg0);
        value = operands_.reg(n);
        span = nth(OperandSpan::Kind::reg, n);
        break;
      }
      case Operand::expr:
        value = operands_.expr(0);
        kind = insertion_kind(*row, i, operands_.reg(0));
        span = nth(OperandSpan::Kind::expression, 0);
        break;
      default: continue;
    }
    const FieldRule* rule = field_rule(kind);
    if (!rule || (rule->range_message != number && rule->odd_message != number)) continue;
    const std::string_view written = span ? span->text : std::string_view();
    if (span) {
      d.column = span->column;
      d.end_column = span->end_column;
    }
    d.replaces_text = true;
    if (kind == fk_accumulator) {
      d.text = std::string(written.empty() ? "the register" : written) + " is not an accumulator (r4..r7)";
      return true;
    }
    const int64_t checked = field_checked_value(*rule, value, loc_.text_address);
    std::string shown = value_as_written(written, value);
    if (rule->view == FieldView::distance) {
      shown = "the target " + shown + ", " + decimal(checked) + " words away,";
    } else if (checked != value) {
      shown += " (low 16 bits: " + decimal(checked) + ")";
    }
    const std::string range = decimal(rule->lo) + ".." + decimal(rule->hi);
    const std::string field = article(rule->what) + " " + rule->what;
    if (number == rule->odd_message) {
      d.message = "odd value";
      d.text = shown + " is odd: " + field + " must be even";
    } else if (rule->nonzero && checked == 0) {
      d.message = "value out of range";
      d.text = shown + " is not allowed for " + field + " (" + range + ", not 0)";
    } else {
      d.message = "value out of range";
      d.text = shown + " is outside " + range + (rule->nonzero ? " (not 0)" : "") + " for " + field;
    }
    return true;
  }
  return false;
}

// A register where the form needs another kind: the line parses into a
// form of its mnemonic once that register is replaced by one of the kind
// needed.
bool LineAssembler::explain_register_kind(ReportDetail& d) const {
  if (!keyword_ || kind_ != LineKind::instruction) return false;
  const size_t start = operand_field_start();
  const std::string text(line());
  const std::vector<OperandSpan> spans =
      operand_spans(std::string_view(text).substr(start), static_cast<int>(start) + 1, keywords_.registers,
                    keywords_.register_count);
  struct Kind {
    const char* stand_in;
    const char* name;
  };
  const bool dsp = loc_.isa == InstructionSet::dsp;
  for (const OperandSpan& s : spans) {
    if (s.kind != OperandSpan::Kind::reg) continue;
    std::string reg;
    for (char c : s.text) reg += lower(c);
    const bool general = reg.size() == 2 && reg[0] == 'r' && std::strchr("0123456789abcdef", reg[1]);
    const bool address = general && std::strchr("89abcdef", reg[1]);
    const Kind kinds[] = {
        {"r8", "an address register (r8..rf)"},
        {"r0", address ? "an index register (r0..r7)" : "a general register (r0..rf)"},
        {"u0", "an update register (u0..u3)"},
    };
    for (const Kind& k : kinds) {
      if (reg == k.stand_in || (!dsp && k.stand_in[0] == 'u')) continue;
      if (std::string_view(k.stand_in) == "r8" && address) continue;
      if (std::string_view(k.stand_in) == "r0" && general && !address) continue;
      std::string tried = text;
      const size_t at = static_cast<size_t>(s.column - 1);
      tried.replace(at, s.text.size(), k.stand_in);
      if (!accepted_silently(tried, start)) continue;
      d.replaces_text = true;
      d.text = std::string(s.text) + " is not " + k.name;
      d.column = s.column;
      d.end_column = s.end_column;
      return true;
    }
  }
  return false;
}

namespace {

// "NAME takes 'FORM', 'FORM' or 'FORM'": the forms of the formats the
// format check accepts, as it reads them; empty for none.
std::string forms_note(const std::string& name, FormatSet accepted) {
  std::vector<std::string> forms;
  for (int f = 0; f < fmt_count; ++f) {
    if (!(accepted & format_bit(f))) continue;
    for (const std::string& form : operand_form_notation(f)) forms.push_back("'" + form + "'");
  }
  if (forms.empty()) return {};
  std::string list;
  for (size_t i = 0; i < forms.size(); ++i) {
    if (i > 0) list += i + 1 == forms.size() ? " or " : ", ";
    list += forms[i];
  }
  return name + " takes " + list;
}

}  // namespace

// The forms the keyword accepts: for a mnemonic those it has an encoding
// for, for a directive those of its pattern.
void LineAssembler::explain_forms(ReportDetail& d) const {
  if (!keyword_) return;
  const bool directive = kind_ != LineKind::instruction;
  std::string name = directive ? "." : "";
  name += keyword_->name;
  const std::string note =
      forms_note(name, directive ? directive_formats(keyword_->token) : instruction_formats(keyword_->token));
  if (note.empty()) return;
  d.notes.push_back({note, {}, 0, 0});
  const size_t start = operand_field_start();
  if (d.column == 0) {
    size_t p = start;
    const std::string_view l = line();
    while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
    const int end = operand_field_end(l.substr(start), static_cast<int>(start) + 1);
    if (static_cast<int>(p) + 1 < end) {
      d.column = static_cast<int>(p) + 1;
      d.end_column = end;
    }
  }
}

// A directive the line input carries out (.endm, .error, ...): the forms
// it takes, as for the other directives.
void LineAssembler::explain_directive(int token, std::string_view name, int number, ReportDetail& d) {
  if (number != msg_addressing_mode) return;
  std::string dotted = ".";
  dotted += name;
  const std::string note = forms_note(dotted, directive_formats(token));
  if (!note.empty()) d.notes.push_back({note, {}, 0, 0});
}

void LineAssembler::explain_unknown_mnemonic(std::string_view name, ReportDetail& d) const {
  const std::string key = [&] {
    std::string k;
    for (char c : name) k += lower(c);
    return k;
  }();
  if (loc_.isa == InstructionSet::base) {
    for (int i = 0; i < kDspMnemonicCount; ++i) {
      if (key == kDspMnemonics[i].name) {
        d.notes.push_back({std::string(name) + " is an instruction of the DSP set: select it with .isa dsp", {}, 0, 0});
        return;
      }
    }
  }
  if (const ReportNote* why = input_.explained(name)) {
    d.notes.push_back(*why);
  } else {
    for (const ReportNote& include : missing_includes_) {
      d.notes.push_back({"perhaps a macro of " + include.text + ", which could not be opened here", include.file,
                         include.line, 0});
    }
  }
  Suggestions s(name);
  for (int i = 0; i < keywords_.mnemonic_count; ++i) s.offer(keywords_.mnemonics[i].name);
  input_.macros().for_each_name([&](std::string_view m) { s.offer(m); });
  d.suggestions = s.best();
}

void LineAssembler::explain(int number, ReportText text, int column, ReportDetail& d) {
  if (!reporting_) return;  // a report of the line input's own (a body left open, a group)
  const std::string_view name = text.view();
  // A report whose text is the token at its column spans that token.
  if (column > 0 && !name.empty() && static_cast<size_t>(column - 1) <= line().size() &&
      line().substr(static_cast<size_t>(column - 1), name.size()) == name)
    d.end_column = column + static_cast<int>(name.size());
  switch (number) {
    case msg_unknown_mnemonic:
      explain_unknown_mnemonic(name, d);
      return;
    case msg_unknown_directive: {
      Suggestions s(name);
      for (int i = 0; i < kDirectiveCount; ++i) s.offer(kDirectives[i].name);
      for (const std::string& n : s.best()) d.suggestions.push_back("." + n);
      return;
    }
    case msg_undefined: {
      if (!symbols_) return;
      Suggestions s(name);
      for (const Symbol& sym : symbols_->nodes())
        if (sym.kind != kLocalLabel) s.offer(symbols_->name(sym));
      d.suggestions = s.best();
      return;
    }
    case msg_source_open:
      if (!include_tried_.empty()) {
        std::string tried;
        for (const std::string& p : include_tried_) tried += (tried.empty() ? "" : ", ") + p;
        d.notes.push_back({include_tried_.size() == 1 ? "looked for as " + tried + " only"
                                                      : "looked for as " + tried + ", in this order",
                           {}, 0, 0});
      }
      return;
    case msg_addressing_mode:
      if (kind_ == LineKind::instruction && explain_register_kind(d)) {
        explain_forms(d);
        return;
      }
      explain_forms(d);
      return;
    default:
      break;
  }
  if (number >= 30 && number <= 59 && kind_ == LineKind::instruction && keyword_) {
    if (explain_register_kind(d)) explain_forms(d);
    return;
  }
  if (explain_range(number, d)) return;
}

}  // namespace vorn
