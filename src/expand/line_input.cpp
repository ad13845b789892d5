#include "expand/line_input.h"

#include <cstring>

#include "diag/messages.h"
#include "lex/charclass.h"
#include "lex/keywords.h"
#include "lex/raw_cursor.h"

namespace vorn {

namespace {

constexpr unsigned char kEndMark = SourceReader::kEndMark;

std::string_view skip_blanks(std::string_view s) { return RawCursor::without_blanks(s); }
std::string_view identifier(std::string_view s) { return RawCursor::identifier_at(s); }
bool empty_field(std::string_view s) { return RawCursor::empty_field(s); }

// The token of a directive of this layer named `name` (lower case, as
// directive_name gives it), or 0 for any other name.
int expansion_token(std::string_view name) {
  if (name.empty()) return 0;
  const std::string key(name);
  const Keyword* found = nullptr;
  const int token = find_keyword(kDirectives, key.c_str(), kDirectiveCount, &found);
  return token >= tok_macro && token <= tok_error_directive ? token : 0;
}

// Bit c - 'a' is set when a directive of this layer starts with letter c.
uint32_t expansion_first_letters() {
  uint32_t letters = 0;
  for (int i = 0; i < kDirectiveCount; ++i) {
    const Keyword& k = kDirectives[i];
    if (k.token >= tok_macro && k.token <= tok_error_directive) letters |= 1u << (k.name[0] - 'a');
  }
  return letters;
}

}  // namespace

bool may_bring_lines(std::string_view text) {
  std::string name;
  for (size_t at = text.find('.'); at != std::string_view::npos; at = text.find('.', at + 1)) {
    size_t p = at + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    name.clear();
    // At most 8 characters: no directive name is longer.
    while (p < text.size() && kIdentifierChar[static_cast<unsigned char>(text[p])] && name.size() < 9) {
      const char c = text[p++];
      name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (name.empty() || name.size() > 8) continue;
    const Keyword* found = nullptr;
    const int token = find_keyword(kDirectives, name.c_str(), kDirectiveCount, &found);
    if (token == tok_macro || token == tok_rept || token == tok_irp || token == tok_include) return true;
  }
  return false;
}

namespace {

std::string line_named(bool in_file, uint32_t n) { return (in_file ? "line " : "body line ") + std::to_string(n); }

}  // namespace

BodySource::BodySource(std::vector<std::string> body, uint32_t rounds, const std::string& parameter,
                       std::vector<std::string> items, std::string number)
    : LineSource(Kind::repetition), own_body_(std::move(body)), number_(std::move(number)), rounds_(rounds) {
  std::vector<std::string> names;
  if (!parameter.empty()) {
    names = {parameter};
    values_ = {items[0]};
    items_ = std::move(items);
  }
  for (const std::string& text : own_body_) own_pieces_.push_back(body_pieces(text, names));
}

bool BodySource::next_line(std::vector<unsigned char>& line) {
  if (next_ >= lines().size()) return false;
  const std::string& text = lines()[next_];
  const std::vector<BodyPiece>& pieces = this->pieces()[next_];
  ++next_;
  if (pieces.empty()) {
    line.assign(text.begin(), text.end());
  } else {
    line.clear();
    write_pieces(text, pieces, values_, number_, line);
  }
  line.push_back(kEndMark);
  return true;
}

bool BodySource::next_round() {
  if (kind() != Kind::repetition || ++done_ >= rounds_) return false;
  next_ = 0;
  level.round = done_;
  if (!items_.empty()) values_[0] = items_[done_];
  return true;
}


void LineInput::begin_learning(std::unique_ptr<SourceReader> main, const std::string& name, const InputState& start,
                               InputRecord& learn, uint64_t max_expanded_lines) {
  learning_ = &learn;
  known_ = &learn;
  begin(std::move(main), name, start, max_expanded_lines);
}

void LineInput::begin_replaying(std::unique_ptr<SourceReader> main, const std::string& name,
                                const InputState& start, const InputRecord& known, uint64_t max_expanded_lines) {
  learning_ = nullptr;
  known_ = &known;
  begin(std::move(main), name, start, max_expanded_lines);
}

void LineInput::begin(std::unique_ptr<SourceReader> main, const std::string& name, const InputState& start,
                      uint64_t max_expanded_lines) {
  max_expanded_lines_ = max_expanded_lines;
  state_ = start;
  sources_.clear();
  sources_.push_back(std::make_unique<FileSource>(std::move(main), name, 0));
  file_index_ = 0;
  open_expansions_ = 0;
  open_macros_ = 0;
  pending_pops_ = 0;
  next_serial_ = 1;
  recording_ = Recording{};
  halted_ = false;
  lines_read_ = 0;
  explained_names_.clear();
  file_origin(file_source(), state_.line);
}

void LineInput::report(int number, ReportText text, int flags, int column) {
  // Reports on lines that expansions produced are bounded: a source of a
  // few bytes could otherwise write gigabytes of them. Past the bound the
  // count stays one above it: the pass has ended, and a part of the second
  // pass that starts from such a state reads nothing.
  const bool counted = (flags & rf_count) && ((flags & rf_error) || !warnings_silenced_);
  if (origin_.expanded && counted && number != msg_expansion_reports) {
    const uint32_t bound = max_expansion_reports_;
    if (state_.expansion_reports >= bound) {
      if (state_.expansion_reports == bound) {
        state_.expansion_reports = bound + 1;
        halted_ = true;
        report(msg_expansion_reports, nullptr, kLineError, 0);
      }
      return;
    }
    ++state_.expansion_reports;
  }
  Report r;
  r.number = number;
  r.text = text;
  r.flags = flags;
  r.place = origin_.place(column);
  if (origin_.expanded) {
    origin_context(origin_, context_);
    r.context = std::string_view(context_);
  }
  ReportDetail detail;
  if (explainer_) {
    if (number == msg_macro_inside && recording_.kind == Recording::Kind::macro && !recording_.macro.name.empty())
      detail.notes.push_back({"the definition of macro " + recording_.macro.name +
                                  " started here is still open: is its .endm missing?",
                              file_source().name, recording_.line, 0});
    // About a directive carried out here: a report of the line input's own,
    // or the wrong form of its operand field that the expression parse
    // found.
    if (directive_token_ != 0 && (own_report_ || number == msg_addressing_mode)) {
      explainer_->explain_directive(directive_token_, directive_written_, number, detail);
    } else {
      explainer_->explain(number, text, column, detail);
    }
    // Columns of an expanded line are not those of any line written.
    if (origin_.expanded) detail.column = detail.end_column = 0;
    if (origin_.level) {
      origin_notes(origin_, detail.notes);
      detail.drops_context = true;
    }
    if (!detail.empty()) r.detail = &detail;
  }
  reports_.report(r);
}

void LineInput::written_place(std::string_view& file, uint32_t& line) const {
  if (origin_.expanded && origin_.level) {
    file = origin_.level->body_file;
    line = origin_.level->body_start + origin_.body_line;
  } else {
    file = origin_.file;
    line = origin_.line;
  }
}

void LineInput::error(int number, ReportText text, int column) {
  // A report of the line input's own: about the directive it carries out,
  // if any.
  struct Own {
    bool& own;
    ~Own() { own = false; }
  } own{own_report_ = true};
  report(number, text, kLineError, column);
}

bool LineInput::lines_left() {
  if (halted_ || state_.expansion_reports > max_expansion_reports_) return false;
  for (const auto& source : sources_) {
    if (!source->file()) return true;  // an expansion under way
    if (!static_cast<FileSource&>(*source).reader->at_end()) return true;
  }
  return false;
}

void LineInput::close_files() {
  sources_.clear();
  file_index_ = 0;
  open_expansions_ = 0;
  pending_pops_ = 0;
}

void LineInput::push(std::unique_ptr<LineSource> source, OriginLevel::Kind kind, uint32_t file_line,
                     uint32_t body_line) {
  source->serial = next_serial_++;
  OriginLevel& level = source->level;
  level.kind = kind;
  level.outer = sources_.size() > 1 ? &top().level : nullptr;
  level.file_line = file_line;
  level.body_line = body_line;
  // The line that started it, as written (a repetition sets its .rept's).
  if (level.started_file.empty()) written_place(level.started_file, level.started_line);
  if (kind == OriginLevel::Kind::include) level.name = static_cast<const FileSource&>(*source).name;
  describe_level(level);
  // Where the line that starts it is written, and where its lines are (a
  // macro's: where the macro is defined, which its caller has set).
  level.serial = source->serial;
  const LineSource& from = top();
  if (from.file()) {
    level.call_file = static_cast<const FileSource&>(from).name;
    level.call_line = file_line;
  } else {
    level.call_file = from.level.text_file;
    level.call_line = from.level.text_base + body_line;
  }
  if (kind == OriginLevel::Kind::include) {
    level.text_file = level.name;
  } else if (kind == OriginLevel::Kind::repetition) {
    level.text_file = level.call_file;
    level.text_base = level.call_line;
  }
  sources_.push_back(std::move(source));
  if (top().file()) {
    file_index_ = sources_.size() - 1;
  } else {
    ++open_expansions_;
    if (top().kind() == LineSource::Kind::macro) ++open_macros_;
  }
}

const ExpansionLabels* LineInput::macro_labels(size_t depth) const {
  if (open_macros_ == 0) return nullptr;
  for (size_t i = sources_.size(); i-- > 0;) {
    if (sources_[i]->kind() != LineSource::Kind::macro) continue;
    if (depth == 0) return &sources_[i]->labels;
    --depth;
  }
  return nullptr;
}

// Leaves the source on top, and the conditional groups it left open (those
// to report were reported at its end).
void LineInput::pop() {
  const uint32_t serial = top().serial;
  while (!state_.conditions.empty() && state_.conditions.back().source == serial) state_.conditions.pop_back();
  if (!top().file()) --open_expansions_;
  if (top().kind() == LineSource::Kind::macro) --open_macros_;
  origin_source_ = nullptr;  // another source may come to stand where this one stood
  sources_.pop_back();
  file_index_ = 0;
  for (size_t i = sources_.size(); i-- > 0;) {
    if (sources_[i]->file()) {
      file_index_ = i;
      break;
    }
  }
}

// The sources an .exitm or a runaway recursion left, once the line that
// ended them has been handled (its origin names them until then).
void LineInput::leave_pending() {
  for (; pending_pops_ > 0; --pending_pops_) {
    if (top().file()) state_.line = static_cast<const FileSource&>(top()).line_before;
    pop();
  }
}

size_t LineInput::depth(LineSource::Kind kind) const {
  size_t n = 0;
  for (const auto& s : sources_) n += s->kind() == kind;
  return n;
}

uint32_t LineInput::line_in_source() const { return top().file() ? state_.line : top().body_line(); }

void LineInput::file_origin(const FileSource& f, uint32_t line) {
  origin_source_ = &f;
  origin_.file = f.name;
  origin_.line = line;
  origin_.body_line = 0;
  origin_.level = &f == sources_.front().get() ? nullptr : &f.level;  // the main source names no level
  origin_.expanded = false;
}

void LineInput::body_origin(const LineSource& s) {
  origin_source_ = &s;
  origin_.file = file_source().name;
  origin_.line = s.level.file_line;
  origin_.body_line = s.body_line();
  origin_.level = &s.level;
  origin_.expanded = true;
}

void LineInput::set_length() {
  data_ = line_.data();
  const void* mark = std::memchr(line_.data(), kEndMark, line_.size());
  length_ = static_cast<size_t>(static_cast<const unsigned char*>(mark) - line_.data());
}

void LineInput::collected_or_skipped() {
  if (recording_.kind != Recording::Kind::none) {
    record_line();
  } else {
    skipped_line();
  }
}

// A file read to its end must give what it gave the first time: otherwise
// the passes saw different sources, and the code would be a mix of both.
void LineInput::check_unchanged(const FileSource& f) {
  const Fingerprint seen = f.reader->fingerprint();
  bool changed = false;
  if (learning_) {
    auto [at, first] = learning_->fingerprints.emplace(f.name, seen);
    changed = !first && !(at->second == seen);
  } else {
    auto at = known_->fingerprints.find(f.name);
    changed = at != known_->fingerprints.end() && !(at->second == seen);
  }
  if (!changed) return;
  // Reported where the next line would have been.
  file_origin(f, state_.line + 1);
  error(msg_source_changed, f.name.c_str());
}

// What is still open when a source ends is an error there: a conditional
// group it opened, a body it was collecting.
void LineInput::end_of_source(const LineSource& s) {
  const bool file = s.file();
  if (file) {
    // A part of a file assembled on its own ends where the next part
    // starts: what is open goes on there (unless the part ends in a read
    // error, which ends the file as in a run through the whole source).
    const SourceReader& reader = *static_cast<const FileSource&>(s).reader;
    if (!reader.whole_file() && !reader.read_error()) return;
    // Reported where the next line would have been.
    file_origin(static_cast<const FileSource&>(s), state_.line + 1);
  }
  while (!state_.conditions.empty() && state_.conditions.back().source == s.serial) {
    const std::string text = ".if of " + line_named(file, state_.conditions.back().line);
    error(msg_conditional_open, std::string_view(text));
    state_.conditions.pop_back();
  }
  if (recording_.kind != Recording::Kind::none && recording_.source == s.serial) {
    const std::string text = "started in " + line_named(file, recording_.line);
    error(recording_.kind == Recording::Kind::macro ? msg_macro_open : msg_repetition_open, std::string_view(text));
    if (explainer_ && recording_.kind == Recording::Kind::macro && file && !recording_.macro.name.empty()) {
      const std::string& name = static_cast<const FileSource&>(s).name;
      explained_names_.emplace(recording_.macro.name,
                               ReportNote{"the definition of macro " + recording_.macro.name +
                                              " started here is not closed (" + name + ":" +
                                              std::to_string(state_.line + 1) + "): the macro was never defined",
                                          name, recording_.line, 0});
    }
    recording_ = Recording{};
  }
}

// The next line from the source on top of the stack, leaving every source
// that has ended; false at the end of the main source.
bool LineInput::read_raw_line() {
  for (;;) {
    LineSource& s = top();
    if (s.file()) {
      FileSource& f = static_cast<FileSource&>(s);
      if (lines_read_ >= observe_at_ && sources_.size() == 1 && recording_.kind == Recording::Kind::none)
        observe_at_ = observer_->before_main_line(f.reader->offset(), lines_read_);
      if (f.next_line(data_, length_)) {
        ++state_.line;
        // Every line counts towards the next checkpoint, also one of an
        // include or an expansion: a part is then about as much work
        // however the lines come about.
        ++lines_read_;
        // Consecutive lines of a file differ in their line only.
        if (origin_source_ == &f) {
          origin_.line = state_.line;
        } else {
          file_origin(f, state_.line);
        }
        // A file included by an expansion is part of what it produces.
        if (open_expansions_ > 0 && !count_expanded_line()) return false;
        return true;
      }
      if (f.reader->read_error()) {
        // Reported where the next line would have been.
        file_origin(f, state_.line + 1);
        error(msg_source_open, f.name.c_str());
      } else if (f.reader->whole_file()) {
        check_unchanged(f);
      }
      end_of_source(f);
      if (sources_.size() == 1) return false;
      state_.line = f.line_before;
      pop();
      continue;
    }
    BodySource& b = static_cast<BodySource&>(s);
    if (b.next_line(line_)) {
      set_length();
      body_origin(b);
      ++lines_read_;
      if (!count_expanded_line()) return false;
      if (length_ > kMaxExpandedLineLength) {
        // Most likely arguments that grow with every level of a
        // recursion: reported once, and every expansion running in this
        // file ends here.
        error(msg_expanded_line_length);
        end_expansions_in_file();
        continue;
      }
      return true;
    }
    // The end of the body: a repetition goes round again.
    body_origin(b);
    end_of_source(b);
    if (b.next_round()) continue;
    pop();
  }
}

// Counts the current line as produced by an expansion: one line, and one
// more for every 128 characters, so that the bound holds the text too.
// False, after the report, when the lines pass the bound: the pass ends.
bool LineInput::count_expanded_line() {
  state_.expanded_lines += 1 + length_ / 128;
  if (state_.expanded_lines <= max_expanded_lines_) return true;
  error(msg_expansion_limit);
  halted_ = true;
  return false;
}

// Ends every macro expansion and repetition running in the innermost file,
// with their conditional groups.
void LineInput::end_expansions_in_file() {
  while (sources_.size() > file_index_ + 1) pop();
}

// A line of a body being collected; .endm or the .endr that matches ends
// it. Listed like a comment.
void LineInput::record_line() {
  current_->listed_only = true;
  const std::string_view name = directive_name(text(), directive_buffer_);
  const int token = expansion_token(name);
  if (recording_.kind == Recording::Kind::macro) {
    if (token == tok_endm && recording_.depth == 0) {
      {
        const AboutDirective about(*this, token, name);
        no_operands(directive_operands(name));
      }
      if (recording_.define && learning_) learning_->macros.define(std::move(recording_.macro));
      recording_ = Recording{};
    } else {
      // A definition inside the body is an error here, once; its lines
      // up to its own .endm stay in the body.
      if (token == tok_macro) {
        error(msg_macro_inside);
        ++recording_.depth;
        if (explainer_ && !recording_.macro.name.empty()) {
          // Its name stays unknown: the lines that use it point here.
          const std::string_view inner = identifier(skip_blanks(directive_operands(name)));
          if (!inner.empty())
            explained_names_.emplace(std::string(inner),
                                     ReportNote{"macro " + std::string(inner) + " is defined inside the body of macro " +
                                                    recording_.macro.name + ", started here, and was never defined",
                                                file_source().name, recording_.line, 0});
        }
      } else if (token == tok_endm) {
        --recording_.depth;
      }
      recording_.macro.body.emplace_back(text());
    }
    return;
  }
  if (token == tok_macro) error(msg_macro_inside);
  if (token == tok_rept || token == tok_irp) {
    ++recording_.depth;
  } else if (token == tok_endr && recording_.depth-- == 0) {
    {
      const AboutDirective about(*this, token, name);
      no_operands(directive_operands(name));
    }
    Recording r = std::move(recording_);
    recording_ = Recording{};
    if (r.iterations == 0 || r.body.empty()) return;  // nothing to assemble
    // The file line the repetition counts as written on: its .rept's, or
    // for one inside an expansion that expansion's. \@ in a repetition's
    // own lines (a body collected inside a macro had it replaced already):
    // the macro expansions made so far.
    const bool in_file = top().file();
    const uint32_t file_line = in_file ? r.line : top().level.file_line;
    auto body = std::make_unique<BodySource>(std::move(r.body), r.iterations, r.parameter, std::move(r.items),
                                             std::to_string(state_.expansions));
    body->level.directive = r.parameter.empty() ? ".rept" : ".irp";
    // Its body stands below its .rept, in a file or in the body around it.
    body->level.body_file = in_file ? std::string_view(file_source().name) : top().level.body_file;
    body->level.body_start = in_file ? r.line : top().level.body_start + r.line;
    body->level.started_file = body->level.body_file;
    body->level.started_line = body->level.body_start;
    push(std::move(body), OriginLevel::Kind::repetition, file_line, in_file ? 0 : r.line);
    return;
  }
  recording_.body.emplace_back(text());
}

// A line of a branch not taken: only the nesting of conditional groups is
// followed, and the .elif, .else and .endif of the group in force.
void LineInput::skipped_line() {
  current_->listed_only = true;
  const std::string_view name = directive_name(text(), directive_buffer_);
  const int token = expansion_token(name);
  if (token >= tok_if && token <= tok_ifndef) {
    if (token == tok_if || token == tok_ifdef || token == tok_ifndef) {
      ConditionalGroup g;
      g.source = top().serial;
      g.line = line_in_source();
      g.active = false;
      g.taken = true;
      g.parent_active = false;
      state_.conditions.push_back(g);
    } else if (state_.conditions.back().parent_active) {
      // The .elif, .else or .endif of the group whose branch is skipped:
      // it is carried out (its operands read after the directive name).
      conditional_directive(token, directive_operands(name));
    } else if (token == tok_endif) {
      state_.conditions.pop_back();
    }
  }
}

// The operand field of the current line, a directive named `name`: what
// follows the name.
std::string_view LineInput::directive_operands(std::string_view name) const {
  const size_t dot = text().find('.');
  std::string_view rest = skip_blanks(text().substr(dot + 1));
  rest.remove_prefix(name.size());
  return rest;
}

// A directive that takes no operands: anything but a comment after it is
// refused (msg_addressing_mode), as for the other directives; the directive
// is carried out.
void LineInput::no_operands(std::string_view rest) {
  if (empty_field(rest)) return;
  error(msg_addressing_mode, skip_blanks(rest));
}

LineInput::LineInput(ReportSink& reports, ExpressionSeam& seam)
    : reports_(reports), seam_(seam), first_letters_(expansion_first_letters()) {}

bool LineInput::carry_out_directive() {
  const std::string_view name = directive_name(text(), directive_buffer_);
  const int tok = expansion_token(name);
  if (tok == 0) return false;
  // The operand field: what follows the name.
  const std::string_view rest = directive_operands(name);
  const AboutDirective about(*this, tok, name);
  if (tok == tok_endm || tok == tok_endr || tok == tok_exitm) no_operands(rest);
  switch (tok) {
    case tok_macro: macro_directive(rest); break;
    case tok_endm: error(msg_endm_alone); break;
    case tok_exitm: exit_macro(); break;
    case tok_rept:
    case tok_irp: repetition_directive(tok, rest); break;
    case tok_endr: error(msg_endr_alone); break;
    case tok_error_directive: error_directive(rest); break;
    default: conditional_directive(tok, rest); break;
  }
  return true;
}

// .error "TEXT": the text is the report's.
void LineInput::error_directive(std::string_view rest) {
  scanner_.set_line(data_, data_ + length_);
  scanner_.set_pos(reinterpret_cast<const unsigned char*>(rest.data()));
  scanner_.use_keywords(nullptr, 0);
  if (scanner_.scan() && scanner_.token == tok_string) {
    const std::string message = scanner_.token_text;
    if (scanner_.scan() && scanner_.token == tok_eol) {
      error(msg_error_directive, std::string_view(message));
      return;
    }
  }
  error(msg_addressing_mode);
}

bool LineInput::expression_value(std::string_view field, int32_t& value) {
  return seam_.expression_value(*current_, field, value);
}

// .ifdef NAME: whether NAME stood defined above the line in the first pass
// (the second pass, which knows every symbol, takes the first pass's
// answer). False, after the report, when the field is no name.
bool LineInput::defined_above(std::string_view rest, bool& defined) {
  rest = skip_blanks(rest);
  const std::string_view name = identifier(rest);
  if (name.empty() || !empty_field(rest.substr(name.size()))) {
    error(msg_identifier_expected, std::string_view(rest));
    return false;
  }
  if (learning_) {
    defined = seam_.symbol_defined(name);
    learning_->definedness.push_back(defined ? 1 : 0);
  } else {
    const uint32_t i = state_.definedness_asked;
    defined = i < known_->definedness.size() && known_->definedness[i] != 0;
  }
  ++state_.definedness_asked;
  return true;
}

void LineInput::conditional_directive(int token, std::string_view rest) {
  const uint32_t source = top().serial;
  if (token == tok_if || token == tok_ifdef || token == tok_ifndef) {
    bool on = false;
    if (token == tok_if) {
      int32_t v = 0;
      on = expression_value(rest, v) && v != 0;
    } else {
      bool defined = false;
      on = defined_above(rest, defined) && defined == (token == tok_ifdef);
    }
    ConditionalGroup g;
    g.source = source;
    g.line = line_in_source();
    g.parent_active = true;
    g.active = on;
    g.taken = on;
    state_.conditions.push_back(g);
    return;
  }
  if (state_.conditions.empty() || state_.conditions.back().source != source) {
    error(msg_conditional_alone);
    return;
  }
  ConditionalGroup& g = state_.conditions.back();
  switch (token) {
    case tok_elif: {
      if (g.else_seen) {
        error(msg_else_again);
        g.active = false;
        return;
      }
      if (g.taken) {
        g.active = false;
        return;
      }
      int32_t v = 0;
      g.active = expression_value(rest, v) && v != 0;
      g.taken = g.active;
      return;
    }
    case tok_else:
      no_operands(rest);
      if (g.else_seen) {
        error(msg_else_again);
        g.active = false;
        return;
      }
      g.else_seen = true;
      g.active = !g.taken;
      g.taken = true;
      return;
    default:  // tok_endif
      no_operands(rest);
      state_.conditions.pop_back();
      return;
  }
}

// .macro NAME [PARAM[=DEFAULT], ...]: the body up to .endm is collected,
// and in the first pass defined.
void LineInput::macro_directive(std::string_view rest) {
  Recording r;
  r.kind = Recording::Kind::macro;
  r.source = top().serial;
  r.line = line_in_source();
  rest = skip_blanks(rest);
  const std::string_view name = identifier(rest);
  bool ok = true;
  // In a body (a macro's or a repetition's) the definition was reported
  // when the body was collected: its lines are passed over. A file
  // included from inside an expansion was not collected: reported here.
  if (!top().file()) {
    ok = false;
  } else if (sources_.size() > 1 && file_index_ != 0 && open_expansions_ > 0) {
    error(msg_macro_inside);
    ok = false;
  }
  if (ok && name.empty()) {
    error(msg_identifier_expected, rest);
    ok = false;
  }
  if (ok) {
    const std::string key(name);
    const Keyword* found = nullptr;
    if (find_keyword(kDspMnemonics, key.c_str(), kDspMnemonicCount, &found) != 0 ||
        find_keyword(kDirectives, key.c_str(), kDirectiveCount, &found) != 0) {
      error(msg_macro_name, name);
      ok = false;
    }
  }
  if (ok && learning_ && learning_->macros.find(name)) {
    error(msg_macro_redefined, name);
    ok = false;
  }
  if (ok) {
    r.macro.name = std::string(name);
    r.macro.file = file_source().name;
    r.macro.line = r.line;
    for (const std::string& item : split_arguments(rest.substr(name.size()))) {
      const size_t eq = item.find('=');
      MacroParameter p;
      p.name = item.substr(0, eq);
      while (!p.name.empty() && is_blank(p.name.back())) p.name.pop_back();
      if (eq != std::string::npos) p.default_value = std::string(skip_blanks(std::string_view(item).substr(eq + 1)));
      if (identifier(p.name).size() != p.name.size() || p.name.empty()) {
        error(msg_operand_syntax, std::string_view(item));
        ok = false;
        continue;
      }
      r.macro.parameters.push_back(std::move(p));
    }
  }
  r.define = ok && learning_;
  recording_ = std::move(r);
}

// .rept COUNT or .irp PARAM, item, ...: the body up to the matching .endr
// is collected, then assembled COUNT times (once per item).
void LineInput::repetition_directive(int token, std::string_view rest) {
  Recording r;
  r.kind = Recording::Kind::repetition;
  r.source = top().serial;
  r.line = line_in_source();
  if (depth(LineSource::Kind::repetition) >= static_cast<size_t>(kMaxRepetitionDepth)) {
    // Each level holds a copy of the lines inside it: the body is collected
    // and not assembled.
    error(msg_repetition_depth);
    recording_ = std::move(r);
    return;
  }
  if (token == tok_rept) {
    int32_t count = 0;
    if (expression_value(rest, count)) {
      if (count < 0 || count > 65535) {
        error(msg_repetition_count);
      } else {
        r.iterations = static_cast<uint32_t>(count);
      }
    }
  } else {
    std::vector<std::string> items = split_arguments(rest);
    if (items.empty() || identifier(items[0]).size() != items[0].size() || items[0].empty()) {
      error(msg_identifier_expected, std::string_view(skip_blanks(rest)));
    } else {
      r.parameter = items[0];
      r.items.assign(items.begin() + 1, items.end());
      r.iterations = static_cast<uint32_t>(r.items.size());
    }
  }
  recording_ = std::move(r);
}

// .exitm: the innermost macro expansion ends, with everything opened inside
// it (repetitions, includes, conditional groups), once the line is handled.
void LineInput::exit_macro() {
  if (depth(LineSource::Kind::macro) == 0) {
    error(msg_exitm_alone);
    return;
  }
  size_t i = sources_.size();
  while (sources_[--i]->kind() != LineSource::Kind::macro) {
  }
  pending_pops_ = sources_.size() - i;
}

// An instruction line whose first token is the name of a macro: the
// expansion is pushed, its lines follow.
bool LineInput::macro_invocation(const Line& line, const unsigned char* token) {
  const std::string_view rest(reinterpret_cast<const char*>(token), static_cast<size_t>(line.end() - token));
  const std::string_view name = identifier(rest);
  const Macro* m = name.empty() ? nullptr : known_->macros.find(name);
  if (!m) return false;
  const std::vector<std::string> args = split_arguments(rest.substr(name.size()));
  if (args.size() > m->parameters.size()) {
    error(msg_macro_arguments, name);
  } else if (depth(LineSource::Kind::macro) >= static_cast<size_t>(kMaxMacroDepth)) {
    // Most likely a runaway recursion: reported once, and every expansion
    // running in this file ends here.
    error(msg_macro_depth, name);
    pending_pops_ = sources_.size() - (file_index_ + 1);
  } else {
    std::vector<std::string> values;
    for (size_t i = 0; i < m->parameters.size(); ++i)
      values.push_back(i < args.size() && !args[i].empty() ? args[i] : m->parameters[i].default_value);
    auto body = std::make_unique<BodySource>(*m, std::move(values), std::to_string(state_.expansions));
    body->labels.number = state_.expansions++;
    body->level.name = m->name;
    body->level.text_file = m->file;
    body->level.text_base = m->line;
    body->level.body_file = m->file;
    body->level.body_start = m->line;
    written_place(body->level.started_file, body->level.started_line);
    body->level.started_column = static_cast<int>(token - line.begin()) + 1;
    // Started in a body: the file line the outermost expansion started at.
    push(std::move(body), OriginLevel::Kind::macro, origin_.expanded ? origin_.line : state_.line,
         origin_.body_line);
  }
  return true;
}

bool LineInput::include_allowed(const std::string& name) {
  if (depth(LineSource::Kind::file) > static_cast<size_t>(kMaxIncludeDepth)) {
    error(msg_include_depth, name.c_str());
    return false;
  }
  return true;
}

bool LineInput::include(std::unique_ptr<SourceReader> reader, const std::string& name, FileSystem& fs) {
  // A file already open in the chain would include itself for ever.
  for (const auto& s : sources_) {
    if (!s->file()) continue;
    const std::string& open = static_cast<const FileSource&>(*s).name;
    if (open == name || fs.same_file(open, name)) {
      std::string chain;
      for (const auto& g : sources_)
        if (g->file()) chain.append(static_cast<const FileSource&>(*g).name).append(" -> ");
      chain.append(name);
      error(msg_include_cycle, std::string_view(chain));
      return false;
    }
  }
  if (learning_) learning_->included.push_back(name);
  push(std::make_unique<FileSource>(std::move(reader), name, state_.line), OriginLevel::Kind::include, state_.line,
       origin_.body_line);
  state_.line = 0;
  return true;
}

}  // namespace vorn
