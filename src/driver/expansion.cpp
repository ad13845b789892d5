// The expansion layer of the line loop: the stack of line sources (files,
// macro expansions, repetitions), the collecting of macro and repetition
// bodies, the conditional groups, and the directives that steer them. It
// hands the lines to assemble to the rest of the line loop as if they stood
// in the source.
#include <cstring>

#include "diag/messages.h"
#include "driver/line_assembler.h"
#include "lex/charclass.h"

namespace vorn {

namespace {

constexpr unsigned char kEndMark = SourceReader::kEndMark;

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view skip_blanks(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  return s;
}

// The identifier at the start of `s` (empty when there is none).
std::string_view identifier(std::string_view s) {
  if (s.empty()) return {};
  const unsigned char first = static_cast<unsigned char>(s[0]);
  if (!kIdentifierChar[first] || (first >= '0' && first <= '9')) return {};
  size_t n = 1;
  while (n < s.size() && kIdentifierChar[static_cast<unsigned char>(s[n])]) ++n;
  return s.substr(0, n);
}

// Nothing but blanks, carriage returns and a comment.
bool empty_field(std::string_view s) {
  for (char c : s) {
    if (c == ';') return true;
    if (!blank(c) && c != '\r') return false;
  }
  return true;
}

// The token of a directive of the expansion layer named `name` (lower
// case, as directive_name gives it), or 0 for any other name.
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

void LineAssembler::push_frame(Frame f) {
  f.serial = next_serial_++;
  sources_.push_back(std::move(f));
  if (sources_.back().kind == Frame::Kind::file) {
    file_frame_ = sources_.size() - 1;
  } else {
    ++open_expansions_;
  }
}

// Leaves the frame on top, and the conditional groups it left open (those
// to report were reported at its end).
void LineAssembler::pop_frame() {
  const uint32_t serial = sources_.back().serial;
  while (!loc_.conditions.empty() && loc_.conditions.back().frame == serial) loc_.conditions.pop_back();
  if (sources_.back().kind != Frame::Kind::file) {
    --open_expansions_;
    if (setup_.observer) setup_.observer->expansion_end();
  }
  sources_.pop_back();
  file_frame_ = 0;
  for (size_t i = sources_.size(); i-- > 0;) {
    if (sources_[i].kind == Frame::Kind::file) {
      file_frame_ = i;
      break;
    }
  }
}

size_t LineAssembler::macro_depth() const {
  size_t n = 0;
  for (const Frame& f : sources_) n += f.kind == Frame::Kind::macro;
  return n;
}

size_t LineAssembler::repetition_depth() const {
  size_t n = 0;
  for (const Frame& f : sources_) n += f.kind == Frame::Kind::repetition;
  return n;
}

uint32_t LineAssembler::line_in_frame() const {
  const Frame& f = sources_.back();
  return f.kind == Frame::Kind::file ? loc_.line : static_cast<uint32_t>(f.next);
}

namespace {
std::string line_named(bool in_file, uint32_t n) { return (in_file ? "line " : "body line ") + std::to_string(n); }
}  // namespace

// What the expansion frame `i` is, in words: "macro NAME", or for a
// repetition where its .rept stands. Past `levels` enclosing repetitions
// the ones between are left out ("... of"), down to the outermost
// expansion of the file.
std::string LineAssembler::frame_description(size_t i, int levels) const {
  const Frame& f = sources_[i];
  if (f.kind == Frame::Kind::macro) return "macro " + f.name;
  const Frame& parent = sources_[i - 1];
  if (parent.kind == Frame::Kind::file) return "the repetition of line " + std::to_string(f.origin_line);
  std::string text = "the repetition of body line " + std::to_string(f.origin_body_line) + " of ";
  if (levels > 0) return text + frame_description(i - 1, levels - 1);
  size_t outer = i - 1;
  while (sources_[outer - 1].kind != Frame::Kind::file) --outer;
  if (outer < i - 1) text += "... of ";
  return text + frame_description(outer, 0);
}

// Which expansion produced the current line, for its reports.
std::string LineAssembler::context() const {
  const Frame& f = sources_.back();
  if (f.kind == Frame::Kind::file) return {};
  return "from " + frame_description(sources_.size() - 1, 2) + ", body line " + std::to_string(f.next);
}

void LineAssembler::set_line(std::string_view text) {
  line_.assign(text.begin(), text.end());
  line_.push_back(kEndMark);
  const void* mark = std::memchr(line_.data(), kEndMark, line_.size());
  line_length_ = static_cast<size_t>(static_cast<const unsigned char*>(mark) - line_.data());
}

// Body line n of the expansion f, with its parameters and \@ replaced, as
// the current line.
void LineAssembler::expand_body_line(const Frame& f, size_t n) {
  const std::string& text = f.lines()[n];
  const std::vector<BodyPiece>& pieces = f.pieces()[n];
  if (pieces.empty()) {
    set_line(text);
    return;
  }
  line_.clear();
  write_pieces(text, pieces, f.values, f.number, line_);
  line_.push_back(kEndMark);
  const void* mark = std::memchr(line_.data(), kEndMark, line_.size());
  line_length_ = static_cast<size_t>(static_cast<const unsigned char*>(mark) - line_.data());
}

// What is still open when a frame ends is an error there: a conditional
// group it opened, a body it was collecting.
void LineAssembler::end_of_frame(const Frame& f) {
  const bool file = f.kind == Frame::Kind::file;
  // A part of a file assembled on its own ends where the next part starts:
  // what is open goes on there (unless the part ends in a read error,
  // which ends the file as in a run through the whole source).
  if (file && !f.reader->whole_file() && !f.reader->read_error()) return;
  // Reported where the next line would have been.
  if (file) ++loc_.line;
  while (!loc_.conditions.empty() && loc_.conditions.back().frame == f.serial) {
    const std::string text = ".if of " + line_named(file, loc_.conditions.back().line);
    error(msg_conditional_open, std::string_view(text));
    loc_.conditions.pop_back();
  }
  if (recording_.kind != Recording::Kind::none && recording_.frame == f.serial) {
    const std::string text = "started in " + line_named(file, recording_.line);
    error(recording_.kind == Recording::Kind::macro ? msg_macro_open : msg_repetition_open,
          std::string_view(text));
    recording_ = Recording{};
  }
  if (file) --loc_.line;
}

// The next line from the frame on top of the stack, leaving every frame
// that has ended; false at the end of the main source.
bool LineAssembler::read_raw_line() {
  for (;;) {
    Frame& f = sources_.back();
    if (f.kind == Frame::Kind::file) {
      if (setup_.pass == 1 && since_checkpoint_ >= setup_.checkpoint_lines) note_checkpoint();
      if (f.reader->readline(line_)) {
        ++loc_.line;
        // Every line counts towards the next checkpoint, also one of an
        // include or an expansion: a part is then about as much work
        // however the lines come about. (Checkpoints still stand only
        // between lines of the main source.)
        ++since_checkpoint_;
        const void* mark = std::memchr(line_.data(), kEndMark, line_.size());
        line_length_ = static_cast<size_t>(static_cast<const unsigned char*>(mark) - line_.data());
        from_expansion_ = false;
        // A file included by an expansion is part of what it produces.
        if (open_expansions_ > 0 && !count_expanded_line()) return false;
        return true;
      }
      from_expansion_ = false;
      if (f.reader->read_error()) {
        // Reported where the next line would have been.
        ++loc_.line;
        error(msg_source_open, f.name.c_str());
        --loc_.line;
      } else if (f.reader->whole_file()) {
        check_unchanged(f);
      }
      end_of_frame(f);
      if (sources_.size() == 1) return false;
      loc_.line = f.line_before;
      pop_frame();
      continue;
    }
    if (f.next < f.lines().size()) {
      expand_body_line(f, f.next++);
      from_expansion_ = true;
      ++since_checkpoint_;
      if (!count_expanded_line()) return false;
      if (line_length_ > kMaxExpandedLineLength) {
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
    from_expansion_ = true;
    end_of_frame(f);
    if (f.kind == Frame::Kind::repetition && ++f.done < f.iterations) {
      f.next = 0;
      if (!f.items.empty()) f.values[0] = f.items[f.done];
      continue;
    }
    pop_frame();
  }
}

// Counts the current line as produced by an expansion: one line, and one
// more for every 128 characters, so that the bound holds the text too.
// False, after the report, when the lines pass the bound: the pass ends.
bool LineAssembler::count_expanded_line() {
  loc_.expanded_lines += 1 + line_length_ / 128;
  if (loc_.expanded_lines <= setup_.max_expanded_lines) return true;
  error(msg_expansion_limit);
  halted_ = true;
  return false;
}

// Ends every macro expansion and repetition running in the innermost file,
// with their conditional groups.
void LineAssembler::end_expansions_in_file() {
  while (sources_.size() > file_frame_ + 1) pop_frame();
}

// A line of a body being collected; .endm or the .endr that matches ends
// it. Listed like a comment.
void LineAssembler::record_line() {
  start_line();
  kind_ = LineKind::comment;
  const std::string_view name = directive_name(line(), directive_buffer_);
  const int token = expansion_token(name);
  if (recording_.kind == Recording::Kind::macro) {
    if (token == tok_endm && recording_.depth == 0) {
      no_operands(directive_operands(name));
      if (recording_.define && setup_.products) setup_.products->macros.define(std::move(recording_.macro));
      recording_ = Recording{};
    } else {
      // A definition inside the body is an error here, once; its lines
      // up to its own .endm stay in the body.
      if (token == tok_macro) {
        error(msg_macro_inside);
        ++recording_.depth;
      } else if (token == tok_endm) {
        --recording_.depth;
      }
      recording_.macro.body.emplace_back(line());
    }
    list_plain();
    return;
  }
  if (token == tok_macro) error(msg_macro_inside);
  if (token == tok_rept || token == tok_irp) {
    ++recording_.depth;
  } else if (token == tok_endr && recording_.depth-- == 0) {
    no_operands(directive_operands(name));
    Recording r = std::move(recording_);
    recording_ = Recording{};
    list_plain();
    if (r.iterations == 0 || r.body.empty()) return;  // nothing to assemble
    Frame f;
    f.kind = Frame::Kind::repetition;
    f.own_body = std::move(r.body);
    f.iterations = r.iterations;
    // The file line the repetition counts as written on: its .rept's, or
    // for one inside an expansion that expansion's.
    const Frame& parent = sources_.back();
    f.origin_line = parent.kind == Frame::Kind::file ? r.line : parent.origin_line;
    f.origin_body_line = parent.kind == Frame::Kind::file ? 0 : r.line;
    // The body follows the .rept where that is written.
    f.text_file = parent.kind == Frame::Kind::file ? parent.name : parent.text_file;
    f.text_base = parent.kind == Frame::Kind::file ? r.line : parent.text_base + r.line;
    if (setup_.observer) {
      setup_.observer->expansion_begin(ExpansionKind::repetition, r.parameter.empty() ? ".rept" : ".irp",
                                       SourcePlace{f.text_file, f.text_base, 0});
    }
    // \@ in a repetition's own lines (a body collected inside a macro had
    // it replaced already): the macro expansions made so far.
    f.number = std::to_string(loc_.expansions);
    std::vector<std::string> names;
    if (!r.parameter.empty()) {
      names = {r.parameter};
      f.values = {r.items[0]};
      f.items = std::move(r.items);
    }
    for (const std::string& text : f.own_body) f.own_pieces.push_back(body_pieces(text, names));
    push_frame(std::move(f));
    return;
  }
  recording_.body.emplace_back(line());
  list_plain();
}

// A line of a branch not taken: only the nesting of conditional groups is
// followed, and the .elif, .else and .endif of the group in force.
void LineAssembler::skipped_line() {
  start_line();
  kind_ = LineKind::comment;
  const std::string_view name = directive_name(line(), directive_buffer_);
  const int token = expansion_token(name);
  if (token >= tok_if && token <= tok_ifndef) {
    if (token == tok_if || token == tok_ifdef || token == tok_ifndef) {
      ConditionalGroup g;
      g.frame = sources_.back().serial;
      g.line = line_in_frame();
      g.active = false;
      g.taken = true;
      g.parent_active = false;
      loc_.conditions.push_back(g);
    } else if (loc_.conditions.back().parent_active) {
      // The .elif, .else or .endif of the group whose branch is skipped:
      // it is carried out (its operands read after the directive name).
      conditional_directive(token, directive_operands(name));
    } else if (token == tok_endif) {
      loc_.conditions.pop_back();
    }
  }
  list_plain();
}

// The operand field of the current line, a directive named `name`: what
// follows the name.
std::string_view LineAssembler::directive_operands(std::string_view name) const {
  const size_t dot = line().find('.');
  std::string_view rest = skip_blanks(line().substr(dot + 1));
  rest.remove_prefix(name.size());
  return rest;
}

// A directive that takes no operands: anything but a comment after it is
// refused (119), as for the other directives; the directive is carried out.
void LineAssembler::no_operands(std::string_view rest) {
  if (empty_field(rest)) return;
  error(msg_addressing_mode, skip_blanks(rest));
}

void LineAssembler::list_plain() {
  if (!setup_.listing) return;
  ListedLine l;
  l.section = loc_.section;
  l.address = result_.list_address;
  l.source = line();
  l.expanded = from_expansion_;
  list_line(*setup_.listing, l);
}

// A directive line of the expansion layer: carried out here and listed;
// false for any other directive.
bool LineAssembler::expansion_directive() {
  // Most directives are not of this layer: told by their first letter.
  static const uint32_t kFirstLetters = expansion_first_letters();
  const unsigned char* p = scanner_.read_pos;
  while (*p == ' ' || *p == '\t') ++p;
  const unsigned first = (*p | 0x20u) - 'a';
  if (first >= 26 || !(kFirstLetters & (1u << first))) return false;
  const std::string_view name = directive_name(line(), directive_buffer_);
  const int token = expansion_token(name);
  if (token == 0) return false;
  // The operand field: what follows the name.
  const std::string_view rest = directive_operands(name);
  if (token == tok_endm || token == tok_endr || token == tok_exitm) no_operands(rest);
  switch (token) {
    case tok_macro: macro_directive(rest); break;
    case tok_endm: error(msg_endm_alone); break;
    case tok_exitm: exit_macro(); break;
    case tok_rept:
    case tok_irp: repetition_directive(token, rest); break;
    case tok_endr: error(msg_endr_alone); break;
    case tok_error_directive: {
      // .error "TEXT": the text is the report's.
      scan_field(rest, nullptr, 0);
      if (scanner_.scan() && scanner_.token == tok_string) {
        const std::string text = scanner_.token_text;
        if (scanner_.scan() && scanner_.token == tok_eol) {
          error(msg_error_directive, std::string_view(text));
          break;
        }
      }
      error(msg_addressing_mode);
      break;
    }
    default: conditional_directive(token, rest); break;
  }
  list_plain();
  return true;
}

// Sets the scanner to `field`, the rest of the current line, in place (so
// that reports give the columns of the line), with the keywords `keywords`.
void LineAssembler::scan_field(std::string_view field, const Keyword* keywords, int count) {
  scanner_.set_line(line_.data(), line_.data() + line_length_);
  scanner_.set_pos(reinterpret_cast<const unsigned char*>(field.data()));
  scanner_.use_keywords(keywords, count);
}

// The value of an expression of symbols defined above the line (142 for
// any other); false, after the report, when the field is no expression.
bool LineAssembler::expression_value(std::string_view field, int32_t& value) {
  scan_field(field, registers_, register_count_);
  OperandRules rules;
  rules.final_values = setup_.pass == 2;
  rules.note_unresolved = setup_.pass == 1;
  rules.local_label_counts = loc_.local_label_counts;
  const OperandRecord& ops = parser_.parse(rules);
  bool known = true;
  for (const UnresolvedUse& u : ops.unresolved) {
    error(msg_used_before_definition, std::string_view(u.name));
    known = false;
  }
  if (ops.format != fmt_expr) {
    error(msg_addressing_mode);
    return false;
  }
  value = ops.expr(0);
  return known;
}

// .ifdef NAME: whether NAME stood defined above the line in the first pass
// (the second pass, which knows every symbol, takes the first pass's
// answer). False, after the report, when the field is no name.
bool LineAssembler::defined_above(std::string_view rest, bool& defined) {
  rest = skip_blanks(rest);
  const std::string_view name = identifier(rest);
  if (name.empty() || !empty_field(rest.substr(name.size()))) {
    error(msg_identifier_expected, std::string_view(rest));
    return false;
  }
  if (setup_.pass == 1) {
    defined = setup_.symbols && setup_.symbols->find(name) != nullptr;
    if (setup_.products) setup_.products->definedness.push_back(defined ? 1 : 0);
  } else {
    const uint32_t i = loc_.definedness_asked;
    defined = setup_.definedness && i < setup_.definedness->size() && (*setup_.definedness)[i] != 0;
  }
  ++loc_.definedness_asked;
  return true;
}

void LineAssembler::conditional_directive(int token, std::string_view rest) {
  const uint32_t frame = sources_.back().serial;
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
    g.frame = frame;
    g.line = line_in_frame();
    g.parent_active = true;
    g.active = on;
    g.taken = on;
    loc_.conditions.push_back(g);
    return;
  }
  if (loc_.conditions.empty() || loc_.conditions.back().frame != frame) {
    error(msg_conditional_alone);
    return;
  }
  ConditionalGroup& g = loc_.conditions.back();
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
      loc_.conditions.pop_back();
      return;
  }
}

// .macro NAME [PARAM[=DEFAULT], ...]: the body up to .endm is collected,
// and in the first pass defined.
void LineAssembler::macro_directive(std::string_view rest) {
  Recording r;
  r.kind = Recording::Kind::macro;
  r.frame = sources_.back().serial;
  r.line = line_in_frame();
  rest = skip_blanks(rest);
  const std::string_view name = identifier(rest);
  bool ok = true;
  // In a body (a macro's or a repetition's) the definition was reported
  // when the body was collected: its lines are passed over. A file
  // included from inside an expansion was not collected: reported here.
  if (sources_.back().kind != Frame::Kind::file) {
    ok = false;
  } else if (sources_.size() > 1 && file_frame_ != 0 && macro_depth() + repetition_depth() > 0) {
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
  if (ok && setup_.pass == 1 && setup_.products && setup_.products->macros.find(name)) {
    error(msg_macro_redefined, name);
    ok = false;
  }
  if (ok) {
    r.macro.name = std::string(name);
    r.macro.file = file();
    r.macro.line = r.line;
    if (setup_.observer) setup_.observer->symbol(SymbolKind::macro, name, Section::text, 0, place(0));
    for (const std::string& item : split_arguments(rest.substr(name.size()))) {
      const size_t eq = item.find('=');
      MacroParameter p;
      p.name = item.substr(0, eq);
      while (!p.name.empty() && blank(p.name.back())) p.name.pop_back();
      if (eq != std::string::npos) p.default_value = std::string(skip_blanks(std::string_view(item).substr(eq + 1)));
      if (identifier(p.name).size() != p.name.size() || p.name.empty()) {
        error(59, std::string_view(item));
        ok = false;
        continue;
      }
      r.macro.parameters.push_back(std::move(p));
    }
  }
  r.define = ok && setup_.pass == 1;
  recording_ = std::move(r);
}

// .rept COUNT or .irp PARAM, item, ...: the body up to the matching .endr
// is collected, then assembled COUNT times (once per item).
void LineAssembler::repetition_directive(int token, std::string_view rest) {
  Recording r;
  r.kind = Recording::Kind::repetition;
  r.frame = sources_.back().serial;
  r.line = line_in_frame();
  if (repetition_depth() >= static_cast<size_t>(kMaxRepetitionDepth)) {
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

// .exitm: the innermost macro expansion ends here, with everything opened
// inside it (repetitions, includes, conditional groups).
void LineAssembler::exit_macro() {
  if (macro_depth() == 0) {
    error(msg_exitm_alone);
    return;
  }
  for (;;) {
    const Frame& f = sources_.back();
    const bool macro = f.kind == Frame::Kind::macro;
    if (f.kind == Frame::Kind::file) loc_.line = f.line_before;
    pop_frame();
    if (macro) return;
  }
}

// An instruction line whose first token is the name of a macro: the
// expansion is pushed, its lines follow.
bool LineAssembler::macro_invocation() {
  const MacroTable* macros = macro_table();
  if (!macros || macros->empty()) return false;
  const std::string_view rest(reinterpret_cast<const char*>(scanner_.read_pos),
                              static_cast<size_t>(line_.data() + line_length_ - scanner_.read_pos));
  const std::string_view name = identifier(rest);
  const Macro* m = name.empty() ? nullptr : macros->find(name);
  if (!m) return false;
  const std::vector<std::string> args = split_arguments(rest.substr(name.size()));
  if (args.size() > m->parameters.size()) {
    error(msg_macro_arguments, name);
  } else if (macro_depth() >= static_cast<size_t>(kMaxMacroDepth)) {
    // Most likely a runaway recursion: reported once, and every expansion
    // running in this file ends here.
    error(msg_macro_depth, name);
    list_plain();
    end_expansions_in_file();
    return true;
  } else {
    Frame f;
    f.kind = Frame::Kind::macro;
    f.name = m->name;
    f.macro = m;
    f.origin_line = loc_.line;
    f.number = std::to_string(loc_.expansions++);
    f.text_file = m->file;
    f.text_base = m->line;
    if (setup_.observer) setup_.observer->expansion_begin(ExpansionKind::macro, m->name, place(0));
    for (size_t i = 0; i < m->parameters.size(); ++i) {
      f.values.push_back(i < args.size() && !args[i].empty() ? args[i] : m->parameters[i].default_value);
    }
    list_plain();
    push_frame(std::move(f));
    return true;
  }
  list_plain();
  return true;
}

}  // namespace vorn
