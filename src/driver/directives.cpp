// The directives that steer the assembly: origins, address offsets,
// alignment, constants, variables, the instruction set, include files,
// assertions and warnings.
#include <strings.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "diag/messages.h"
#include "driver/line_assembler.h"
#include "lex/charclass.h"
#include "parse/operand_spans.h"

namespace vorn {

void LineAssembler::origin_directive() {
  loc_.origin_seen = true;
  const uint32_t v = static_cast<uint32_t>(operands_.expr(0)) & 0xFFFF;
  effect_.kind = CodeEffect::Kind::origin;
  effect_.section = loc_.section;
  if (loc_.section == Section::text) {
    // A new region: its end is counted afresh.
    loc_.text_wrapped = false;
    loc_.text_overflow_reported = false;
    loc_.text_address = v;
    result_.list_address = v;
    effect_.value = v * 4;
  } else {
    loc_.data_overflow_reported = false;
    loc_.data_address = v;
    result_.list_address = v;
    effect_.value = v;
  }
}

void LineAssembler::address_offset_directive() {
  if (!loc_.origin_seen) {
    error(msg_adrofs_without_org);
  } else {
    effect_.kind = CodeEffect::Kind::address_offset;
    effect_.section = loc_.section;
    effect_.offset = operands_.expr(0);
  }
}

void LineAssembler::align_directive() {
  const int32_t n = operands_.expr(0);
  // The data memory has 16-bit addresses: larger alignments make no sense
  // and must not turn into huge fills.
  if (n < 0 || n > 16) {
    error(msg_p2align_range);
    return;
  }
  if (loc_.section != Section::data) return;
  const uint32_t m = 1u << n;
  const uint32_t a = loc_.data_address;
  result_.data_count = ((a + m - 1) & ~(m - 1)) - a;  // zeros
}

void LineAssembler::constant_directive() {
  ++loc_.symbols_defined;
  if (symbol_places_ && operands_.text_count != 0) {
    symbol_places_->symbol(SymbolKind::constant, operands_.first_text, Section::text,
                           static_cast<int32_t>(operands_.expr(1)), line_.origin);
  }
  if (!definitions_) return;  // defined in the first pass
  if (operands_.text_count == 0) {
    error(msg_no_constant_name);
    return;
  }
  if (!loc_.variables.empty() && find_variable(operands_.first_text)) {
    error(msg_variable_clash, operands_.first_text);
    return;
  }
  auto [s, created] = definitions_->define(operands_.first_text);
  if (!created) {
    error(msg_redefinition, operands_.first_text);
    return;
  }
  s->kind = kConstant;
  s->section = 0;
  s->value = static_cast<uint32_t>(operands_.expr(1));
}

void LineAssembler::isa_directive() {
  if (operands_.format == fmt_string) {
    // A string names the set: "base" or "dsp", letter case ignored.
    if (strcasecmp(operands_.text, "base") == 0) {
      select_isa(InstructionSet::base);
    } else if (strcasecmp(operands_.text, "dsp") == 0) {
      select_isa(InstructionSet::dsp);
    } else {
      error(msg_addressing_mode, operands_.text);
    }
    return;
  }
  select_isa((operands_.reg(0) & 1) != 0 ? InstructionSet::dsp : InstructionSet::base);
}

// An include is opened as written; a relative name that does not open is
// then looked for in the folder of the including file and in each include
// folder, in order. `opened` is the path that opened.
std::vector<std::string> LineAssembler::include_candidates(const std::string& name) const {
  std::vector<std::string> candidates = {name};
  if (!name.empty() && name[0] != '/') {
    // The folder of the file the line was read from (none for a line an
    // expansion produced: its text stands in no folder).
    const std::string_view including = line_.origin.expanded ? std::string_view() : line_.origin.file;
    const size_t slash = including.rfind('/');
    if (slash != std::string_view::npos) candidates.push_back(std::string(including.substr(0, slash + 1)) + name);
    if (run_.include_dirs) {
      for (const std::string& dir : *run_.include_dirs) {
        candidates.push_back(dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name);
      }
    }
  }
  return candidates;
}

std::unique_ptr<SourceReader> LineAssembler::open_include(const std::string& name, std::string& opened,
                                                          bool& refused) {
  std::unique_ptr<SourceReader> found;
  search_include(name, refused, opened, [&](const std::string& path) {
    auto stream = fs_.open_read(path);
    if (!stream) return false;
    auto reader = std::make_unique<SourceReader>(std::move(stream), path);
    if (!reader->prime()) return false;
    opened = path;
    found = std::move(reader);
    return true;
  });
  return found;
}

// Tries `try_path` on each place an included file named `name` may be, in
// order, until one answers true; true then. `refused` when a place is one
// of the run's outputs (`refused_path`).
bool LineAssembler::search_include(const std::string& name, bool& refused, std::string& refused_path,
                                   const std::function<bool(const std::string&)>& try_path) {
  const std::vector<std::string> candidates = include_candidates(name);
  refused = false;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string& path = candidates[i];
    if (i > 0 && path == candidates[0]) continue;
    if (run_.outputs) {
      // Reading the log or the code file while it is written would never
      // end, or read what this run is about to replace.
      for (const std::string& out : *run_.outputs) {
        if (path == out || fs_.same_file(path, out)) {
          refused = true;
          refused_path = path;
          return false;
        }
      }
    }
    if (try_path(path)) return true;
  }
  return false;
}

void LineAssembler::include_directive() {
  const std::string name = operands_.text;
  if (!input_.include_allowed(name)) return;
  std::string opened;
  bool refused = false;
  std::unique_ptr<SourceReader> reader = open_include(name, opened, refused);
  if (refused) {
    error(msg_overwrite, name.c_str());
    // An input all the same: the run writes nothing over it.
    input_.note_input(opened);
    return;
  }
  if (!reader) {
    if (run_.explain) {
      // The report names the paths tried; the lines that use what the
      // file would have defined point back at it.
      for (const std::string& path : include_candidates(name))
        if (include_tried_.empty() || path != include_tried_.front()) include_tried_.push_back(path);
    }
    error(msg_source_open, name.c_str());
    if (run_.explain) {
      include_tried_.clear();
      missing_includes_.push_back({name, std::string(input_.origin().file), input_.origin().line, 0});
    }
    return;
  }
  input_.include(std::move(reader), opened, fs_);
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The field up to a comment: a ";" outside strings and character constants.
std::string_view before_comment(std::string_view s) { return s.substr(0, comment_start(s)); }

// A value as a report shows it: hexadecimal, with a sign when negative.
std::string shown_value(int32_t v) {
  char buf[16];
  if (v < 0) {
    std::snprintf(buf, sizeof buf, "-0x%" PRIX32, static_cast<uint32_t>(0u - static_cast<uint32_t>(v)));
  } else {
    std::snprintf(buf, sizeof buf, "0x%" PRIX32, static_cast<uint32_t>(v));
  }
  return buf;
}

constexpr const char* kComparisonText[] = {"==", "!=", "<", "<=", ">", ">="};

}  // namespace

bool LineAssembler::reads_own_operands(int token) {
  return token == tok_assign || token == tok_assert || token == tok_warning || token == tok_incbin;
}

// The operand field of the current line, a directive: what follows its
// name.
std::string_view LineAssembler::directive_operands() const {
  std::string_view rest = line().substr(line().find('.') + 1);
  while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
  rest.remove_prefix(std::min(rest.size(), std::strlen(keyword_->name)));
  return rest;
}

// A directive that reads its operand field itself, from what follows its
// name.
void LineAssembler::own_operands_directive() {
  const std::string_view rest = directive_operands();
  switch (keyword_->token) {
    case tok_assign: assign_directive(rest); break;
    case tok_assert: assert_directive(rest); break;
    case tok_warning: warning_directive(rest); break;
    default: incbin_directive(rest); break;
  }
}

// .assign NAME, EXPR: NAME has the value from this line on. Its value
// comes from lines above, as a constant's does, so both passes give it
// the same values; they are part of the location, which a part of the
// second pass starts from.
void LineAssembler::assign_directive(std::string_view rest) {
  std::string_view field = rest;
  while (!field.empty() && blank(field.front())) field.remove_prefix(1);
  size_t n = 0;
  while (n < field.size() && kIdentifierChar[static_cast<unsigned char>(field[n])]) ++n;
  const std::string_view name = field.substr(0, n);
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
    error(msg_identifier_expected, trim(before_comment(field)));
    return;
  }
  std::string_view after = field.substr(n);
  while (!after.empty() && blank(after.front())) after.remove_prefix(1);
  if (after.empty() || after.front() != ',') {
    error(msg_addressing_mode, trim(before_comment(after)));
    return;
  }
  int32_t value = 0;
  bool known = true;
  const OperandRecord& ops = parse_field(after.substr(1), true, known);
  if (ops.format != fmt_expr) {
    error(msg_addressing_mode);
    return;
  }
  if (!known) return;
  value = ops.expr(0);
  if (!final_) {
    if (name.size() > SymbolTable::kNameMax) {
      error(msg_name_too_long, name);
      return;
    }
    if (symbols_ && symbols_->find(name)) {
      error(msg_variable_clash, name);
      return;
    }
    if (products_) products_->variable_names.emplace(name);
  }
  if (symbol_places_) symbol_places_->symbol(SymbolKind::variable, name, loc_.section, value, line_.origin);
  for (Variable& v : loc_.variables) {
    if (v.name == name) {
      v.value = value;
      return;
    }
  }
  loc_.variables.push_back({std::string(name), value});
}

// .assert EXPR[, "TEXT"]: checked in the second pass, when every label is
// known; the first pass checks the syntax only.
void LineAssembler::assert_directive(std::string_view rest) {
  // The text, if any: a string after the last comma outside brackets, with
  // nothing but a comment after it.
  scanner_.set_line(line_.begin(), line_.end());
  scanner_.set_pos(reinterpret_cast<const unsigned char*>(rest.data()));
  scanner_.use_keywords(nullptr, 0);
  const unsigned char* comma = nullptr;
  std::string text;
  bool has_text = false;
  int depth = 0;
  bool scanned = scanner_.scan();
  while (scanned && scanner_.token != tok_eol) {
    if (scanner_.token == '(') ++depth;
    if (scanner_.token == ')') --depth;
    if (scanner_.token == ',' && depth == 0) {
      const unsigned char* at = line_.begin() + scanner_.token_column() - 1;
      scanned = scanner_.scan();
      if (scanned && scanner_.token == tok_string) {
        std::string s = scanner_.token_text;
        scanned = scanner_.scan();
        if (scanned && scanner_.token == tok_eol) {
          comma = at;
          text = std::move(s);
          has_text = true;
          break;
        }
      }
      continue;  // the token after the comma is looked at as any other
    }
    scanned = scanner_.scan();
  }
  std::string_view expression = rest;
  if (comma) expression = rest.substr(0, static_cast<size_t>(reinterpret_cast<const char*>(comma) - rest.data()));
  bool known = true;
  const uint64_t reports_before = reports_made_;
  const OperandRecord& ops = parse_field(expression, final_, known);
  if (ops.format != fmt_expr) {
    error(msg_addressing_mode);
    return;
  }
  // An expression that could not be evaluated (an undefined symbol, a
  // division by zero) was reported as such: it is no failed assertion.
  if (!final_ || reports_made_ != reports_before || ops.expr(0) != 0) return;
  std::string report = has_text ? text : std::string(trim(before_comment(expression)));
  if (ops.comparison.valid) {
    report += ": " + shown_value(ops.comparison.left) + " " + kComparisonText[ops.comparison.op - 10] + " " +
              shown_value(ops.comparison.right) + " is false";
  }
  error(msg_assert_failed, std::string_view(report));
}

// .warning "TEXT": a warning with TEXT, given once, in the first pass.
void LineAssembler::warning_directive(std::string_view rest) {
  scanner_.set_line(line_.begin(), line_.end());
  scanner_.set_pos(reinterpret_cast<const unsigned char*>(rest.data()));
  scanner_.use_keywords(nullptr, 0);
  if (scanner_.scan() && scanner_.token == tok_string) {
    const std::string text = scanner_.token_text;
    if (scanner_.scan() && scanner_.token == tok_eol) {
      if (!final_) warning(msg_warning_directive, std::string_view(text));
      return;
    }
  }
  error(msg_addressing_mode);
}

}  // namespace vorn
