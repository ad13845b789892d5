#include "driver/line_assembler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "diag/messages.h"
#include "encode/encoders.h"
#include "encode/format_check.h"
#include "lex/charclass.h"

namespace vorn {

namespace {
constexpr unsigned char kEndMark = SourceReader::kEndMark;
}

LineAssembler::LineAssembler(FileSystem& fs, ReportSink& reports)
    : fs_(fs), reports_(reports), input_(reports, *this), parser_(scanner_, *this, *this) {}

void LineAssembler::report(int number, ReportText text, int flags, int column) {
  ++reports_made_;
  // Only a report made here is about the line this object holds: the
  // details are worked out for those alone.
  reporting_ = true;
  input_.report(number, text, flags, column);
  reporting_ = false;
}

void LineAssembler::error(int number, ReportText text, int column) { report(number, text, kLineError, column); }

void LineAssembler::warning(int number, ReportText text) { report(number, text, kLineWarning); }

bool LineAssembler::lookup(std::string_view name, int32_t& value) const {
  const Symbol* s = symbols_ ? symbols_->find(name) : nullptr;
  if (!s) [[unlikely]]
    return !loc_.variables.empty() && variable_value(name, value);
  value = static_cast<int32_t>(s->value);
  return true;
}

// A name is a variable or a symbol, never both: variables are looked for
// only where no symbol has the name.
bool LineAssembler::variable_value(std::string_view name, int32_t& value) const {
  const Variable* v = find_variable(name);
  if (!v) return false;
  value = v->value;
  return true;
}

const Variable* LineAssembler::find_variable(std::string_view name) const {
  for (const Variable& v : loc_.variables)
    if (v.name == name) return &v;
  return nullptr;
}

// A name .assign gives a value to somewhere in the source (in the first
// pass: above the line).
bool LineAssembler::is_variable(std::string_view name) const {
  if (find_variable(name)) return true;
  const std::set<std::string>* names = products_ ? &products_->variable_names : variable_names_;
  return names && names->count(std::string(name)) != 0;
}

// defined(NAME): the first pass has in its table what is defined above the
// line; the second has every symbol, of which those created before the
// line's are above it (lines create symbols in the same order in both
// passes). A variable counts once assigned.
bool LineAssembler::defined_above(std::string_view name) const {
  if (!symbols_) return false;
  const Symbol* s = symbols_->find(name);
  if (!s) return !loc_.variables.empty() && find_variable(name) != nullptr;
  if (!final_) return true;
  const size_t index = static_cast<size_t>(s - symbols_->nodes().data());
  return index < size_t{run_.predefined_symbols} + loc_.symbols_defined;
}

int LineAssembler::undefined_message(std::string_view name) const {
  // A variable used above its first assignment.
  return is_variable(name) ? msg_used_before_definition : msg_undefined;
}

// "Nb" and "Nf" inside a macro expansion: the labels of the innermost
// expansion first, then those of the expansion (or source) that invoked
// it, level by level. An expansion's lines stand where its invocation
// stands, so the invoking level's count has not moved since then: its
// latest label is before the invocation and its next one after it.
bool LineAssembler::local_label_reference(int digit, bool backward, char* name) const {
  for (size_t depth = 0;; ++depth) {
    const ExpansionLabels* e = input_.macro_labels(depth);
    if (!e) return false;  // the labels of the source
    const int32_t count = e->counts[digit];
    if (backward) {
      if (count > 0) {
        local_label_name_in(digit, e->number, count - 1, name);
        return true;
      }
      continue;
    }
    // The next one of this expansion exists once the first pass has
    // defined it.
    local_label_name_in(digit, e->number, count, name);
    if (symbols_ && symbols_->find(name)) return true;
  }
}

void LineAssembler::select_isa(InstructionSet isa) {
  loc_.isa = isa;
  keywords_ = keywords_of(isa);
}

void LineAssembler::begin(const FirstPass& pass, const RunSetup& run, std::unique_ptr<SourceReader> source,
                          const std::string& name, const PassState& start) {
  run_ = run;
  final_ = false;
  products_ = pass.products;
  variable_names_ = nullptr;
  first_binaries_ = nullptr;
  symbols_ = definitions_ = products_ ? &products_->symbols : nullptr;
  checkpoint_lines_ = pass.checkpoint_lines;
  deferred_ = pass.deferred;
  // Lines checked on workers are not parsed here: whoever checks them may
  // keep their words.
  keep_words_ = products_ && pass.keep_words && !deferred_ ? &products_->words : nullptr;
  deferred_keep_ = products_ && pass.keep_words && deferred_;
  kept_words_ = nullptr;
  statements_ = nullptr;
  symbol_places_ = nullptr;
  no_record_ = InputRecord{};
  input_.begin_learning(std::move(source), name, start.input, products_ ? *products_ : no_record_,
                        run.max_expanded_lines);
  input_.set_observer(products_ && checkpoint_lines_ > 0 ? this : nullptr, checkpoint_lines_);
  input_.set_report_bound(run.max_expansion_reports, run.warnings_silenced);
  start_from(start);
}

void LineAssembler::begin(const SecondPass& pass, const RunSetup& run, std::unique_ptr<SourceReader> source,
                          const std::string& name, const PassState& start) {
  run_ = run;
  final_ = true;
  products_ = nullptr;
  variable_names_ = pass.variable_names;
  first_binaries_ = pass.binaries;
  symbols_ = pass.symbols;
  definitions_ = nullptr;
  checkpoint_lines_ = 0;
  deferred_ = nullptr;
  keep_words_ = nullptr;
  deferred_keep_ = false;
  kept_words_ = pass.words;
  statements_ = pass.statements;
  symbol_places_ = pass.definitions;
  no_record_ = InputRecord{};
  input_.begin_replaying(std::move(source), name, start.input, pass.recorded ? *pass.recorded : no_record_,
                         run.max_expanded_lines);
  input_.set_observer(nullptr, 0);
  input_.set_report_bound(run.max_expansion_reports, run.warnings_silenced);
  start_from(start);
}

void LineAssembler::start_from(const PassState& start) {
  loc_ = start.location;
  select_isa(loc_.isa);
  stats_ = Statistics{};
  written_.clear();
  scanner_.reset(keywords_.registers, keywords_.register_count);
  input_.set_explainer(run_.explain ? this : nullptr);
  include_tried_.clear();
  missing_includes_.clear();
}

void LineAssembler::run() {
  while (!reports_.stop_requested() && next_line()) finish_line();
}

// Checkpoints stand between lines of the main source, outside includes,
// expansions and the bodies being collected (an open conditional group is
// part of the state). Every line counts towards the next one, also one of
// an include or an expansion: a part is then about as much work however
// the lines come about.
uint64_t LineAssembler::before_main_line(uint64_t offset, uint64_t lines) {
  // A part's start keeps a copy of the open conditional groups: none is
  // made inside a deep nest of them, whose copies would fill the memory.
  if (input_.state().conditions.size() > kMaxCheckpointGroups) return lines;
  products_->checkpoints.push_back({offset, state()});
  return lines + checkpoint_lines_;
}

bool LineAssembler::next_line() {
  for (;;) {
    if (!input_.next(line_)) return false;
    if (line_.listed_only) {
      start_line();
      kind_ = LineKind::comment;
      emit();
      continue;
    }
    classify_line();
    if ((kind_ == LineKind::directive || kind_ == LineKind::instruction) &&
        input_.carry_out(line_, scanner_.read_pos, kind_ == LineKind::directive)) {
      kind_ = LineKind::comment;  // only listed
      emit();
      continue;
    }
    return true;
  }
}

void LineAssembler::start_line() {
  result_.list_address = loc_.address();
  result_.word = 0;
  result_.words = 0;
  result_.data_count = 0;
  result_.bytes = nullptr;
  result_.data_size = DataSize::none;
  effect_.kind = CodeEffect::Kind::none;  // the other fields are set with a kind
  scanner_.set_line(line_.begin(), line_.end());
  scanner_.keyword_found = nullptr;
  keyword_ = nullptr;
  block_.active = false;
}

namespace {

// `length`: the bytes before the end mark.
inline LineShape shape_of(const unsigned char* line, size_t length) {
  LineShape shape;
  size_t pos = 0;
  if (line[0] >= '0' && line[0] <= '9') {
    if (line[1] == ':') {
      shape.local_label = line[0] - '0';
      pos = 2;
    } else {
      shape.stray_digit = true;
    }
  }
  unsigned char c = line[pos];
  if (c == ';' || c == kEndMark) return shape;
  if (kIdentifierChar[c]) {
    shape.kind = LineKind::label;
    return shape;
  }
  if (c == ' ' || c == '\t') {
    // Eight blanks at a time while they last.
    static constexpr uint64_t kEightBlanks = 0x2020202020202020u;
    for (uint64_t w; pos + 8 <= length && (std::memcpy(&w, line + pos, 8), w == kEightBlanks);) pos += 8;
    c = line[pos];
    while (c == ' ' || c == '\t') c = line[++pos];
    if (c == ';' || c == kEndMark) return shape;
  }
  if (c == '.') {
    shape.kind = LineKind::directive;
    shape.keyword_at = static_cast<uint32_t>(pos + 1);
    return shape;
  }
  shape.kind = LineKind::instruction;
  shape.keyword_at = static_cast<uint32_t>(pos);
  return shape;
}

}  // namespace

LineShape classify(const unsigned char* line) {
  size_t length = 0;
  while (line[length] != kEndMark) ++length;
  return shape_of(line, length);
}

void LineAssembler::classify_line() {
  start_line();
  const LineShape shape = shape_of(line_.begin(), line_.text.size());
  kind_ = shape.kind;
  if (kind_ != LineKind::comment) scanner_.set_pos(line_.begin() + shape.keyword_at);
  if (shape.local_label >= 0) {
    define_local_label(shape.local_label);
  } else if (shape.stray_digit) {
    error(msg_label_start, line_view());
  }
}

// "d:" in column 1: the next label of digit d, defined at the location.
// Inside a macro expansion the label is the expansion's own.
void LineAssembler::define_local_label(int d) {
  if (ExpansionLabels* e = input_.macro_labels()) [[unlikely]] {
    local_label_name_in(d, e->number, e->counts[d], scanner_.token_text);
    define_label(kLocalLabel);
    if (symbol_places_) {
      symbol_places_->symbol(SymbolKind::local_label, scanner_.token_text, loc_.section, loc_.address() & 0xFFFF,
                             line_.origin);
    }
    ++e->counts[d];
    return;
  }
  local_label_name(d, loc_.local_label_counts[d], scanner_.token_text);
  define_label(kLocalLabel);
  if (symbol_places_) {
    symbol_places_->symbol(SymbolKind::local_label, scanner_.token_text, loc_.section, loc_.address() & 0xFFFF,
                           line_.origin);
  }
  ++loc_.local_label_counts[d];
}

void LineAssembler::finish_line() {
  switch (kind_) {
    case LineKind::label:
      label_line();
      break;
    case LineKind::instruction: {
      const uint64_t index = loc_.statement_lines++;
      if (kept_words_) {
        uint32_t word;
        if (kept_words_->find(index, line(), word)) {
          take_kept_word(word);
          break;
        }
      }
      if (keep_words_) {
        const uint64_t reports_before = reports_made_;
        if (scan_keyword()) {
          parse_operands();
          encode_keeping(index, reports_before);
          // Of what store() makes of an instruction, this pass needs the
          // length in the data section.
          if (loc_.section == Section::data) result_.data_count = 2;
          advance();
        }
        break;
      }
      if (deferred_) {
        // Checked elsewhere: an accepted instruction takes one word, or two
        // bytes in the data section.
        deferred_->instruction(line(), static_cast<size_t>(scanner_.read_pos - line_.begin()), loc_.isa,
                               {static_cast<uint32_t>(index), loc_.text_address,
                                deferred_keep_ && index < KeptWords::kMax});
        result_.words = 1;
        if (loc_.section == Section::data) result_.data_count = 2;
        advance();
        break;
      }
      if (scan_keyword()) {
        parse_operands();
        carry_out();
        store();
        advance();
      }
      break;
    }
    case LineKind::directive: {
      const uint64_t index = loc_.statement_lines++;
      if (kept_words_) {
        uint32_t kept;
        if (kept_words_->find(index, line(), kept) && take_kept_data(kept)) break;
      }
      const uint64_t reports_before = reports_made_;
      if (scan_keyword()) {
        if (reads_own_operands(keyword_->token)) {
          own_operands_directive();
        } else {
          parse_operands();
          carry_out();
        }
        store();
        if (keep_words_ && kind_ == LineKind::data) keep_data(index, reports_before);
        advance();
      }
      break;
    }
    default:
      break;
  }
  emit();
}

void LineAssembler::label_line() {
  if (!scan_token(tok_ident, msg_identifier_expected)) return;
  if (symbol_places_) {
    symbol_places_->symbol(SymbolKind::label, scanner_.token_text, loc_.section, loc_.address() & 0xFFFF,
                           line_.origin);
  }
  if (!define_label(kGlobalLabel)) return;
  // The first pass also checks that nothing but a comment follows the
  // label's ":": a statement there would otherwise be dropped silently.
  const unsigned char* p = scanner_.read_pos;
  const unsigned char* const end = line_.end();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  if (p < end && *p != ';') {
    error(msg_statement_after_label, std::string_view(reinterpret_cast<const char*>(p), end - p),
          static_cast<int>(p - line_.begin()) + 1);
  }
}

bool LineAssembler::scan_keyword() {
  const bool directive = kind_ == LineKind::directive;
  keyword_ = directive ? vorn::scan_keyword(scanner_, kDirectives, kDirectiveCount, true, *this)
                       : vorn::scan_keyword(scanner_, keywords_.mnemonics, keywords_.mnemonic_count, false, *this);
  return keyword_ != nullptr;
}

void LineAssembler::parse_operands() {
  scanner_.use_keywords(keywords_.registers, keywords_.register_count);
  if (kind_ == LineKind::instruction) {
    OperandRules rules = instruction_rules(final_, loc_.local_label_counts);
    // A word kept from the first pass needs the values of the symbols
    // defined above the line; nothing is reported of those not found.
    rules.look_up = final_ || keep_words_ != nullptr;
    rules.scoped_local_labels = input_.in_macro_expansion();
    parser_.parse(rules);
    return;
  }
  OperandRules rules;
  rules.final_values = final_;
  // Directives whose values the first pass needs (origins, alignments,
  // constants, block sizes) may use only symbols defined above them.
  rules.note_unresolved = !final_ && needs_values(keyword_->token);
  rules.local_label_counts = loc_.local_label_counts;
  rules.scoped_local_labels = input_.in_macro_expansion();
  parser_.parse(rules);
}

void LineAssembler::carry_out() {
  if (kind_ == LineKind::instruction) {
    const EncodedInstruction encoded = encode_checked(*keyword_, operands_, loc_.text_address, final_, *this);
    result_.words = encoded.words;
    result_.word = encoded.word;
    return;
  }
  switch (check_format(*keyword_, operands_.format, true)) {
    case FormatVerdict::ignored:
      return;  // a directive with one of the address-list formats beyond its pattern
    case FormatVerdict::refused:
      error(msg_addressing_mode);
      return;
    case FormatVerdict::accepted:
      break;
  }
  carry_out_directive();
}

namespace {

// Counts the reports of an encoding whose reports are not made.
struct CountedErrors final : LineErrors {
  void error(int, ReportText, int) override { ++count; }
  int count = 0;
};

}  // namespace

// The format check and encoding of an instruction line in a first pass
// that keeps words: what carry_out() does and reports, with the word
// encoded as the second pass would encode it.
//
// The operands were looked up where the line stands: symbols defined above
// it have their final values (the second pass looks them up in the same
// table), and so do ".", defined() and the variables (both passes give the
// same values line by line). A field with nothing that awaits the final
// values, on a line that made no report, has in the second pass the record
// it has here; its word is kept if the encoding with the range checks
// reports nothing either. Anything else is left to the second pass.
void LineAssembler::encode_keeping(uint64_t index, uint64_t reports_before) {
  switch (check_format(*keyword_, operands_.format, false)) {
    case FormatVerdict::ignored:
      return;
    case FormatVerdict::refused:
      error(msg_addressing_mode);
      return;
    case FormatVerdict::accepted:
      break;
  }
  result_.words = 1;
  const Instruction instruction{keyword_->token, &operands_, loc_.text_address};
  // The first pass reports what a register list gives before the values
  // are final (as encode_checked does); it needs no word otherwise.
  auto report_lists = [&] {
    if (reports_before_values(keyword_->token, operands_.format)) encode_instruction(instruction, false, this);
  };
  if (operands_.awaits_final) return report_lists();
  CountedErrors errors;
  const uint32_t word = encode_instruction(instruction, true, &errors);
  if (errors.count != 0) return report_lists();
  if (reports_made_ != reports_before || index >= KeptWords::kMax || word > 0xFFFFF) return;
  keep_words_->keep(index, KeptWords::entry(word, line()));
}

// First pass: keeps what data line `index` gives, after store(), when the
// second pass gives the same without a report (as encode_keeping() keeps a
// word): the operands were looked up where the line stands, none awaits
// the final values, and the second pass would warn about no value.
void LineAssembler::keep_data(uint64_t index, uint64_t reports_before) {
  if (reports_made_ != reports_before || operands_.awaits_final || index >= KeptWords::kMax) return;
  const bool is_string = keyword_->token == tok_ascii || keyword_->token == tok_asciz;
  if (check_data_values(is_string, false)) return;
  uint32_t kept = 0;
  std::vector<uint8_t>& bytes = keep_words_->bytes;
  if (loc_.section == Section::text) {
    if (result_.words != 1 || result_.word >= KeptWords::kDataSection) return;
    kept = result_.word;
  } else {
    const uint32_t count = result_.data_count;
    if (count > 255 || bytes.size() >= KeptWords::kDataSection || !result_.bytes) return;
    kept = KeptWords::kDataSection | static_cast<uint32_t>(bytes.size());
    bytes.push_back(static_cast<uint8_t>(count));
    bytes.insert(bytes.end(), result_.bytes, result_.bytes + count);
  }
  keep_words_->keep(index, KeptWords::entry(kept, line()));
}

// Second pass: the data line takes what the first pass kept for it, as
// store() and advance() would give it; false (nothing done) when it was
// kept for the other section.
bool LineAssembler::take_kept_data(uint32_t kept) {
  const bool data = (kept & KeptWords::kDataSection) != 0;
  if (data != (loc_.section == Section::data)) return false;
  kind_ = LineKind::data;
  if (!data) {
    result_.words = 1;
    result_.word = kept;
    effect_.kind = CodeEffect::Kind::text_word;
    effect_.value = kept;
  } else {
    const uint32_t at = kept & (KeptWords::kDataSection - 1);
    const uint8_t* p = kept_words_->bytes.data() + at;
    result_.bytes = p + 1;
    result_.data_count = p[0];
    if (result_.data_count > 0) {
      effect_.kind = CodeEffect::Kind::data_bytes;
      effect_.bytes = result_.bytes;
      effect_.count = result_.data_count;
    }
  }
  advance();
  return true;
}

// As store() and advance() do for an instruction line of one word.
void LineAssembler::take_kept_word(uint32_t word) {
  result_.words = 1;
  result_.word = word;
  if (loc_.section == Section::text) {
    effect_.kind = CodeEffect::Kind::text_word;
    effect_.value = word;
  } else {
    result_.packed[0] = static_cast<uint8_t>(word);
    result_.packed[1] = static_cast<uint8_t>(word >> 8);
    result_.bytes = result_.packed;
    result_.data_count = 2;
    effect_.kind = CodeEffect::Kind::data_bytes;
    effect_.bytes = result_.bytes;
    effect_.count = result_.data_count;
  }
  advance();
}

bool LineAssembler::needs_values(int token) {
  return token == tok_org || token == tok_p2align || token == tok_set || token == tok_space;
}

// Each symbol a directive needs the value of but that is defined only
// further down is an error, and the directive does nothing.
bool LineAssembler::values_known() {
  bool known = true;
  for (const UnresolvedUse& u : operands_.unresolved) {
    // The name .set defines is no use of a value.
    if (keyword_->token == tok_set && u.expression == 0 && u.name == operands_.first_text) continue;
    // The value of .space may come from further down; its count may not.
    if (keyword_->token == tok_space && u.expression > 0) continue;
    error(msg_used_before_definition, std::string_view(u.name));
    known = false;
  }
  return known;
}

void LineAssembler::carry_out_directive() {
  if (needs_values(keyword_->token) && !operands_.unresolved.empty() && !values_known()) return;
  switch (keyword_->token) {
    case tok_text:
      loc_.section = Section::text;
      result_.list_address = loc_.text_address;
      break;
    case tok_data:
      loc_.section = Section::data;
      result_.list_address = loc_.data_address;
      break;
    case tok_org: origin_directive(); break;
    case tok_include: include_directive(); break;
    case tok_isa: isa_directive(); break;
    case tok_byte:
    case tok_ascii:
    case tok_asciz:
      kind_ = LineKind::data;
      result_.data_size = DataSize::byte;
      break;
    case tok_short:
      kind_ = LineKind::data;
      result_.data_size = DataSize::half;
      break;
    case tok_long:
      kind_ = LineKind::data;
      result_.data_size = DataSize::word;
      break;
    case tok_set: constant_directive(); break;
    case tok_p2align: align_directive(); break;
    case tok_adrofs: address_offset_directive(); break;
    case tok_space: space_directive(); break;
    default: break;
  }
}

// What the line contributes to the code: a text word, data bytes or
// nothing; and how far it moves the data location.
void LineAssembler::store() {
  if (block_.active) return store_block();
  const bool is_string = keyword_->token == tok_ascii || keyword_->token == tok_asciz;
  if (kind_ == LineKind::data && final_) check_data_values(is_string, true);
  if (loc_.section == Section::text) {
    if (kind_ == LineKind::data) {
      // A data directive in the text section occupies one word holding its
      // first value; a string gives its first byte (0 when empty). A value
      // wider than 20 bits is stored whole (warning 169).
      result_.words = 1;
      result_.word = is_string ? static_cast<unsigned char>(operands_.text[0])
                               : static_cast<uint32_t>(operands_.expr(0));
    }
    if (result_.words != 0) {
      effect_.kind = CodeEffect::Kind::text_word;
      effect_.value = result_.word;
    }
    return;
  }
  if (kind_ == LineKind::data && is_string) {
    result_.bytes = reinterpret_cast<const uint8_t*>(operands_.text);
    result_.data_count =
        static_cast<uint32_t>(std::strlen(operands_.text)) + (keyword_->token == tok_asciz ? 1 : 0);
  } else if (kind_ == LineKind::data) {
    result_.bytes = result_.packed;
    result_.data_count = pack_data(operands_, result_.data_size, result_.packed);
  } else if (kind_ == LineKind::instruction) {
    result_.packed[0] = static_cast<uint8_t>(result_.word);
    result_.packed[1] = static_cast<uint8_t>(result_.word >> 8);
    result_.bytes = result_.packed;
    result_.data_count = 2;
  }
  // Any other directive: the count it left (alignment fill: zeros).
  if (result_.data_count > 0) {
    effect_.kind = CodeEffect::Kind::data_bytes;
    effect_.bytes = result_.bytes;
    effect_.count = result_.data_count;
  }
}

bool LineAssembler::check_data_values(bool is_string, bool report) {
  if (loc_.section == Section::text) {
    const size_t stored = is_string ? std::strlen(operands_.text) + (keyword_->token == tok_asciz ? 1 : 0)
                                    : static_cast<size_t>(operands_.expression_count);
    bool warned = false;
    if (stored > 1) {
      if (report) warning(msg_text_data_values);
      warned = true;
    }
    const uint32_t first = static_cast<uint32_t>(operands_.expr(0));
    if (!is_string && first > 0xFFFFF) {
      if (report) warning(msg_text_word_width, std::string_view(std::to_string(operands_.expr(0))));
      warned = true;
    }
    return warned;
  }
  if (is_string) return false;
  int32_t low = 0, high = 0;
  int message = 0;
  if (result_.data_size == DataSize::byte) {
    low = -128, high = 255, message = msg_byte_range;
  } else if (result_.data_size == DataSize::half) {
    low = -32768, high = 65535, message = msg_short_range;
  } else {
    return false;
  }
  for (int i = 0; i < operands_.expression_count; ++i) {
    const int32_t v = operands_.expressions[i];
    if (v < low || v > high) {
      // Once per line: the first value that does not fit.
      if (report) warning(message, std::string_view(std::to_string(v)));
      return true;
    }
  }
  return false;
}

// Code or data over an address that an earlier line of this run wrote: one
// warning per run of such addresses, naming the line that wrote the first
// of them. The first pass knows every address (an origin's value must be
// known there) and every size.
void LineAssembler::note_written() {
  const bool text = loc_.section == Section::text;
  const uint32_t count = text ? result_.words : result_.data_count;
  if (count == 0) return;
  WrittenAddresses::Writer first;
  const uint32_t start = text ? loc_.text_address : loc_.data_address;
  if (written_.write(text ? 0 : 1, start, count, line_.origin.file, line_.origin.level == nullptr, line_.origin.line,
                     first)) [[unlikely]]
    written_over(first, text);
}

void LineAssembler::written_over(const WrittenAddresses::Writer& first, bool text) {
  char where[32];
  std::snprintf(where, sizeof where, "0x%04X", static_cast<unsigned>(first.address));
  std::string what = std::string(text ? "text address " : "data address ") + where + " first written in line " +
                     std::to_string(first.line) + " of file: ";
  what.append(first.file);
  warning(msg_address_written, std::string_view(what));
}

void LineAssembler::advance() {
  if (!final_ && products_) note_written();
  if (loc_.section == Section::data) {
    result_.list_address = loc_.data_address;
    const uint64_t end = uint64_t{loc_.data_address} + result_.data_count;
    if (result_.data_count > 0 && end > 0x10000 && !loc_.data_overflow_reported) {
      // Once per region: the rest of it is past the end as well.
      loc_.data_overflow_reported = true;
      if (!final_) error(msg_data_overflow);
    }
    loc_.data_address += result_.data_count;
    // The statistics wrap like the counter rather than overflow.
    if (final_)
      stats_.data_bytes = static_cast<int32_t>(static_cast<uint32_t>(stats_.data_bytes) + result_.data_count);
  } else {
    result_.list_address = loc_.text_address;
    if (result_.words != 0) {
      if (loc_.text_wrapped && !loc_.text_overflow_reported) {
        loc_.text_overflow_reported = true;
        if (!final_) error(msg_text_overflow);
      } else if (result_.words > 1 && loc_.text_address + result_.words > 0x10000 &&
                 !loc_.text_overflow_reported) {
        // A block of words that runs past the end itself.
        loc_.text_overflow_reported = true;
        if (!final_) error(msg_text_overflow);
      }
      if (loc_.text_address + result_.words > 0xFFFF) loc_.text_wrapped = true;
    }
    loc_.text_address = (loc_.text_address + result_.words) & 0xFFFF;
    if (final_) stats_.text_words += static_cast<int32_t>(result_.words);
  }
}

void LineAssembler::emit() {
  if (!statements_) return;
  ListedLine& l = statement_.listed;
  l.section = loc_.section;
  l.address = result_.list_address;
  l.source = line();
  l.expanded = line_.origin.expanded;
  l.code = ListedLine::Code::none;
  l.block = block_.active;
  if (block_.active) {
    // A block: its first word, or the first row of its bytes, and a line
    // that says how many it holds.
    l.block_count = block_.count;
    l.block_included = block_.included;
    if (block_.count > 0 && loc_.section == Section::text) {
      l.code = ListedLine::Code::word;
      l.word = result_.word;
    } else if (block_.count > 0) {
      l.code = ListedLine::Code::bytes;
      l.bytes = result_.bytes;
      l.byte_count = std::min<uint32_t>(block_.count, (l.address & 1) ? 1 : 2);
    }
  } else if (kind_ == LineKind::instruction || (kind_ == LineKind::data && loc_.section == Section::text)) {
    l.code = ListedLine::Code::word;
    l.word = result_.word;
  } else if (kind_ == LineKind::data) {
    l.code = ListedLine::Code::bytes;
    l.bytes = result_.bytes;
    l.byte_count = result_.data_count;
  }
  statement_.origin = &line_.origin;
  const bool included = block_.active && block_.included;
  statement_.included_file = included ? &block_.file : nullptr;
  statement_.included_offset = included ? block_.offset : 0;
  statements_->statement(statement_);
}

bool LineAssembler::define_label(uint8_t kind) {
  ++loc_.symbols_defined;
  if (!definitions_) return false;  // the second pass uses what the first defined
  std::string_view name(scanner_.token_text);
  if (kind == kGlobalLabel && !loc_.variables.empty() && find_variable(name)) {
    error(msg_variable_clash, name);
    return false;
  }
  auto [s, created] = definitions_->define(name);
  bool colon = false;
  if (!created) {
    error(msg_redefinition, scanner_.token_text);
    // The first definition stands; the line is still checked for a
    // statement after the ":".
    colon = kind == kGlobalLabel && scanner_.scan() && scanner_.token == ':';
    return colon;
  }
  if (name.size() > SymbolTable::kNameMax) error(msg_name_too_long, scanner_.token_text);
  if (kind == kGlobalLabel) {
    colon = scanner_.scan() && scanner_.token == ':';
    if (!colon) error(msg_label_colon, scanner_.token_text, scanner_.token_column());
  }
  s->kind = kind;
  s->section = static_cast<uint8_t>(loc_.section);
  s->value = loc_.address() & 0xFFFF;
  return colon;
}

// The value of an expression of symbols defined above the line (142 for
// any other); false, after the report, when the field is no expression.
bool LineAssembler::expression_value(const Line& line, std::string_view field, int32_t& value) {
  (void)line;  // the current line, whose part `field` is
  bool known = true;
  const OperandRecord& ops = parse_field(field, true, known);
  if (ops.format != fmt_expr) {
    error(msg_addressing_mode);
    return false;
  }
  value = ops.expr(0);
  return known;
}

// Parses `field`, which ends where the current line does or earlier, with
// the rules of a directive whose values the first pass needs.
const OperandRecord& LineAssembler::parse_field(std::string_view field, bool look_up, bool& known) {
  scanner_.set_line(line_.begin(), reinterpret_cast<const unsigned char*>(field.data() + field.size()));
  scanner_.set_pos(reinterpret_cast<const unsigned char*>(field.data()));
  scanner_.use_keywords(keywords_.registers, keywords_.register_count);
  OperandRules rules;
  rules.look_up = look_up;
  rules.final_values = look_up && final_;
  rules.note_unresolved = look_up && !final_;
  rules.local_label_counts = loc_.local_label_counts;
  rules.scoped_local_labels = input_.in_macro_expansion();
  // A failed assertion's report shows the values of its comparison.
  const OperandRecord& ops =
      keyword_ && keyword_->token == tok_assert ? parser_.parse_noting_comparison(rules) : parser_.parse(rules);
  known = true;
  for (const UnresolvedUse& u : ops.unresolved) {
    error(msg_used_before_definition, std::string_view(u.name));
    known = false;
  }
  return ops;
}

// .ifdef NAME: a symbol, or a variable already assigned.
bool LineAssembler::symbol_defined(std::string_view name) {
  return (symbols_ && symbols_->find(name) != nullptr) || (!loc_.variables.empty() && find_variable(name));
}

}  // namespace vorn
