/*
 * Splits a source text into lines and cuts them one by one into tokens with byte columns,
 * collecting macros, include names and fold ranges on the way. Column 0 picks how a line is read:
 * a label, a digit label followed by a statement, a comment or a plain statement, whose keyword
 * then decides how its operands are scanned. The stack of open groups and the instruction set,
 * which chooses the mnemonic and register tables, pass from line to line, so lines must be scanned
 * in order.
 */
#include "lsp/source_index.h"

#include <algorithm>
#include <cstring>

#include "lex/charclass.h"
#include "lex/keywords.h"
#include "lex/scanner.h"
#include "lex/tokens.h"

namespace vorn::lsp {

namespace {

bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Returns the keyword's token code, or 0 for a word not in the table. The key is zeroed and one
// byte longer than the longest word accepted, so it ends in a zero byte even at eight characters;
// a longer word would overrun it.
int lookup(const Keyword* table, int count, std::string_view word) {
  if (word.empty() || word.size() > 8) return 0;
  char key[9] = {};
  std::memcpy(key, word.data(), word.size());
  const Keyword* found = nullptr;
  return find_keyword(table, key, count, &found);
}

bool is_register_token(int t) { return t >= 700 && t < 760; }

class LineScan {
 public:
  LineScan(SourceIndex& index, uint32_t line, InstructionSet isa, const IsMacro& is_macro)
      : index_(index), line_no_(line), text_(index.lines[line]), isa_(isa), is_macro_(is_macro) {
    buf_.assign(text_.begin(), text_.end());
    // The scanner works on pointers into this copy, and the 0xFF after the last character marks
    // the end of the line for it. index_source has already cut the line at its first 0xFF, so the
    // text holds no earlier one.
    buf_.push_back(0xFF);
  }

  void add(uint32_t start, uint32_t end, TokenKind kind, int code = 0) {
    SourceToken t;
    t.line = line_no_;
    t.start = start;
    t.end = end;
    t.kind = kind;
    t.code = code;
    t.text = std::string(text_.substr(start, end - start));
    index_.tokens.push_back(std::move(t));
  }

  size_t skip_blanks(size_t p) const {
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
    return p;
  }
  size_t ident_end(size_t p) const {
    while (p < text_.size() && ident_char(text_[p])) ++p;
    return p;
  }

  void comment_from(size_t p) {
    if (p < text_.size() && text_[p] == ';') add(p, text_.size(), TokenKind::comment);
  }

  // Scans an operand field from byte `p` with the register table of the
  // set in force; names become references (or, first, a definition).
  // Returns the index of the first name token, or -1.
  int operands(size_t p, bool first_name_defines = false) {
    Scanner sc;
    const bool dsp = isa_ == InstructionSet::dsp;
    sc.reset(dsp ? kDspRegisters : kBaseRegisters, dsp ? kDspRegisterCount : kBaseRegisterCount);
    const unsigned char* begin = buf_.data();
    const unsigned char* end_mark = buf_.data() + text_.size();
    sc.set_line(begin, end_mark);
    sc.set_pos(begin + p);
    int first = -1;
    for (int guard = 0; guard < 4096; ++guard) {
      const int ok = sc.scan();
      const long start = sc.token_column() - 1;
      long end = static_cast<long>(sc.read_pos - begin);
      // read_pos can lie one character past the token when the scanner has read ahead, so the end
      // steps back by one; with pending at -1 it does so only short of the end mark.
      if (sc.pending != 0 && sc.pending != -1) --end;
      if (sc.pending == -1 && sc.read_pos < end_mark) --end;
      if (start < 0 || end < start) break;
      if (sc.token == tok_eol) {
        comment_from(static_cast<size_t>(start));
        break;
      }
      if (!ok && sc.token == tok_none) {
        // A character the scanner does not take: a parameter \NAME of a
        // macro body is one of them.
        if (text_[static_cast<size_t>(start)] == '\\') {
          const size_t e = ident_end(static_cast<size_t>(start) + 1);
          // A backslash with no name after it, as in \@, adds no token and scanning goes on. With
          // a name, as in \reg, the token covers the backslash too, and the scanner is moved past
          // the name so that it is not scanned again as a token of its own.
          if (e > static_cast<size_t>(start) + 1) {
            add(static_cast<uint32_t>(start), static_cast<uint32_t>(e), TokenKind::parameter);
            sc.set_pos(begin + e);
          }
        }
        continue;
      }
      const uint32_t s = static_cast<uint32_t>(start), e = static_cast<uint32_t>(end);
      switch (sc.token) {
        case tok_ident:
          // "defined" in an operand field is the operator of defined(NAME).
          if (e - s == 7 && text_.substr(s, 7) == "defined") {
            add(s, e, TokenKind::builtin, tok_defined);
            break;
          }
          if (first < 0) first = static_cast<int>(index_.tokens.size());
          // For the first name, first has just been set to the index this token is about to get,
          // so the comparison holds for that name alone: in .set N, M+1 the N becomes a definition
          // and M a reference.
          add(s, e, first_name_defines && first == static_cast<int>(index_.tokens.size()) ? TokenKind::symbol_definition
                                                                                          : TokenKind::symbol_reference,
              tok_ident);
          break;
        case tok_string:
          add(s, e, TokenKind::string, tok_string);
          break;
        case tok_number:
          add(s, e, TokenKind::number, tok_number);
          break;
        case tok_lfwd:
        case tok_lbwd:
          add(s, e, TokenKind::local_reference, sc.token);
          break;
        default:
          if (is_register_token(sc.token)) add(s, e, TokenKind::reg, sc.token);
          else if (sc.token >= 700) add(s, e, TokenKind::reg, sc.token);  // base, dsp
          else add(s, e, TokenKind::op, sc.token);
          break;
      }
    }
    return first;
  }

  // A statement from byte `p` (after a local label or the indentation).
  void statement(size_t p, std::vector<std::pair<int, uint32_t>>& nest) {
    p = skip_blanks(p);
    if (p >= text_.size()) return;
    if (text_[p] == ';') return comment_from(p);
    if (text_[p] == '.') {
      // Blanks between the dot and the word are allowed, and the token spans both. The lower-case
      // name is passed on with the code because directive() recognises some directives, such as
      // .equ, by name.
      const size_t n = skip_blanks(p + 1);
      const size_t e = ident_end(n);
      const std::string name = lower(text_.substr(n, e - n));
      const int token = lookup(kDirectives, kDirectiveCount, name);
      add(static_cast<uint32_t>(p), static_cast<uint32_t>(e), TokenKind::directive, token);
      return directive(token, name, e, nest);
    }
    if (!ident_start(text_[p])) return (void)operands(p);
    const size_t e = ident_end(p);
    const std::string_view word = text_.substr(p, e - p);
    const bool dsp = isa_ == InstructionSet::dsp;
    // The table of the set in force is asked first, so a macro named like one of its mnemonics is
    // still marked as a mnemonic. The table gets the word in lower case, is_macro_ gets it as
    // written.
    const int token = lookup(dsp ? kDspMnemonics : kBaseMnemonics, dsp ? kDspMnemonicCount : kBaseMnemonicCount,
                             lower(word));
    if (token != 0) {
      add(static_cast<uint32_t>(p), static_cast<uint32_t>(e), TokenKind::mnemonic, token);
    } else if (is_macro_ && is_macro_(word)) {
      add(static_cast<uint32_t>(p), static_cast<uint32_t>(e), TokenKind::macro_invocation);
    } else {
      add(static_cast<uint32_t>(p), static_cast<uint32_t>(e), TokenKind::keyword_unknown);
    }
    operands(e);
  }

  // The operands of .include (or .incbin): the string names a file.
  void include_operands(size_t p, bool binary = false) {
    const size_t before = index_.tokens.size();
    operands(p);
    for (size_t i = before; i < index_.tokens.size(); ++i) {
      const SourceToken& t = index_.tokens[i];
      if (t.kind != TokenKind::string) continue;
      std::string name = t.text.substr(1);
      if (!name.empty() && name.back() == '"') name.pop_back();
      index_.includes.push_back({line_no_, t.start, t.end, name, binary});
      break;
    }
  }

  void directive(int token, const std::string& name, size_t p, std::vector<std::pair<int, uint32_t>>& nest) {
    auto open = [&](int kind) { nest.emplace_back(kind, line_no_); };
    auto close = [&](int kind) {
      for (size_t i = nest.size(); i-- > 0;) {
        if (nest[i].first != kind) continue;
        if (line_no_ > nest[i].second) index_.folds.push_back({nest[i].second, line_no_});
        if (kind == 0) {
          for (MacroDefinition& m : index_.macros)
            if (m.line == nest[i].second) m.end_line = line_no_;
        }
        nest.resize(i);
        return;
      }
    };
    switch (token) {
      case tok_macro: {
        // Opened before the name is checked, so that a .macro without a name still pairs with its
        // own .endm rather than letting that close an outer macro.
        open(0);
        const size_t n = skip_blanks(p);
        const size_t e = ident_end(n);
        if (e == n) return comment_from(n);
        MacroDefinition m;
        m.name = std::string(text_.substr(n, e - n));
        m.line = line_no_;
        m.end_line = static_cast<uint32_t>(index_.lines.size() - 1);
        add(static_cast<uint32_t>(n), static_cast<uint32_t>(e), TokenKind::macro_definition);
        // Parameters: NAME [= DEFAULT] separated by commas (or blanks).
        size_t q = e;
        // A round either takes a name or leaves the loop, so it cannot stall. parameters, defaults
        // and has_default grow together and share an index: A, B = 4 gives defaults "" and "4"
        // with flags false and true. The flag tells B= (an empty default) from B alone.
        while (q < text_.size()) {
          q = skip_blanks(q);
          if (q < text_.size() && text_[q] == ',') q = skip_blanks(q + 1);
          if (q >= text_.size() || text_[q] == ';') break;
          const size_t pe = ident_end(q);
          if (pe == q) break;
          add(static_cast<uint32_t>(q), static_cast<uint32_t>(pe), TokenKind::parameter);
          m.parameters.emplace_back(text_.substr(q, pe - q));
          q = skip_blanks(pe);
          std::string def;
          bool has = false;
          if (q < text_.size() && text_[q] == '=') {
            has = true;
            size_t d = skip_blanks(q + 1);
            size_t de = d;
            while (de < text_.size() && text_[de] != ',' && text_[de] != ';') ++de;
            def = std::string(text_.substr(d, de - d));
            while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.pop_back();
            // Names in a default are references like those of an operand field.
            for (size_t x = d; x < de;) {
              // A name may start only at the beginning or after a character that cannot belong to
              // one; this keeps the x1F of 0x1F from being taken for a symbol.
              if (ident_start(text_[x]) && (x == d || !ident_char(text_[x - 1]))) {
                const size_t xe = ident_end(x);
                add(static_cast<uint32_t>(x), static_cast<uint32_t>(xe), TokenKind::symbol_reference, tok_ident);
                x = xe;
              } else {
                ++x;
              }
            }
            q = de;
          }
          m.defaults.push_back(def);
          m.has_default.push_back(has);
        }
        comment_from(q);
        index_.macros.push_back(std::move(m));
        return;
      }
      case tok_endm:
        close(0);
        break;
      case tok_if:
      case tok_ifdef:
      case tok_ifndef:
        open(1);
        break;
      case tok_endif:
        close(1);
        break;
      case tok_rept:
      case tok_irp:
        open(2);
        break;
      case tok_endr:
        close(2);
        break;
      case tok_include:
        return include_operands(p);
      default:
        break;
    }
    // .incbin "FILE" names a file like .include does.
    if (name == "incbin") return include_operands(p, true);
    if (token == tok_irp) {
      // .irp PARAM, items: the first name is the parameter.
      const size_t n = skip_blanks(p);
      const size_t e = ident_end(n);
      if (e > n) add(static_cast<uint32_t>(n), static_cast<uint32_t>(e), TokenKind::parameter);
      operands(e);
      return;
    }
    // .set NAME, VALUE (and the other directives whose first operand is the
    // name they define).
    const bool defines = token == tok_set || name == "assign" || name == "equ";
    operands(p, defines);
  }

  void run(std::vector<std::pair<int, uint32_t>>& nest) {
    if (text_.empty()) return;
    const char c = text_[0];
    if (ident_start(c)) {
      const size_t e = ident_end(0);
      // In a macro body a label is only text until an expansion makes it
      // (often with \@ appended): there it names nothing yet.
      bool in_body = false;
      // An entry of kind 0 anywhere on the stack counts, so a label under an .if inside a macro is
      // in the body too.
      for (const auto& [kind, at] : nest) in_body = in_body || kind == 0;
      add(0, static_cast<uint32_t>(e), in_body ? TokenKind::symbol_reference : TokenKind::label_definition, tok_ident);
      size_t p = e;
      if (p < text_.size() && text_[p] == ':') {
        add(static_cast<uint32_t>(p), static_cast<uint32_t>(p + 1), TokenKind::op, ':');
        ++p;
      }
      p = skip_blanks(p);
      comment_from(p);
      return;
    }
    if (c >= '0' && c <= '9') {
      if (text_.size() >= 2 && text_[1] == ':') {
        add(0, 1, TokenKind::local_definition, tok_number);
        add(1, 2, TokenKind::op, ':');
        return statement(2, nest);
      }
      return;
    }
    if (c == ';') return comment_from(0);
    statement(0, nest);
  }

 private:
  SourceIndex& index_;
  uint32_t line_no_;
  std::string_view text_;
  InstructionSet isa_;
  const IsMacro& is_macro_;
  std::vector<unsigned char> buf_;
};

}  // namespace

// Half-open range into tokens, empty for a line past the end. The last line entered runs to the
// end of tokens, which is why index_source can ask for a line it has just scanned.
std::pair<size_t, size_t> SourceIndex::tokens_of(uint32_t line) const {
  if (line >= line_first_token.size()) return {tokens.size(), tokens.size()};
  const size_t b = line_first_token[line];
  const size_t e = line + 1 < line_first_token.size() ? line_first_token[line + 1] : tokens.size();
  return {b, e};
}

const SourceToken* SourceIndex::token_at(uint32_t line, uint32_t column) const {
  // A cursor just past a word (before a comma, say) means the word.
  auto [b, e] = tokens_of(line);
  const SourceToken *inside = nullptr, *touching = nullptr;
  for (size_t i = b; i < e; ++i) {
    const SourceToken& t = tokens[i];
    const bool word = t.kind != TokenKind::op && t.kind != TokenKind::comment;
    if (column >= t.start && column < t.end) {
      if (word) return &t;
      inside = &t;
    }
    if (column == t.end && word) touching = &t;
  }
  // In "add r1,r2" column 6 is inside the comma and at the end of r1, so r1 is returned. A word
  // that holds the column has already won in the loop; an operator or comment is the answer only
  // when no word touches the column.
  return touching ? touching : inside;
}

SourceIndex index_source(std::string text, const IsaAt& isa_at, const IsMacro& is_macro) {
  SourceIndex index;
  index.text = std::make_unique<const std::string>(std::move(text));
  std::string_view all(*index.text);
  size_t p = 0;
  // The bound includes all.size(), so an empty text still gives one empty line, and "a\nb\n" gives
  // a, b and an empty third. The last-line default of a macro's end relies on there being at least
  // one line.
  while (p <= all.size()) {
    size_t nl = all.find('\n', p);
    if (nl == std::string_view::npos) nl = all.size();
    std::string_view line = all.substr(p, nl - p);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A 0xFF byte ends the line where it stands.
    const size_t ff = line.find('\xFF');
    if (ff != std::string_view::npos) line = line.substr(0, ff);
    index.lines.push_back(line);
    if (nl == all.size()) break;
    p = nl + 1;
  }
  std::vector<std::pair<int, uint32_t>> nest;
  InstructionSet by_text = InstructionSet::base;
  for (uint32_t i = 0; i < index.lines.size(); ++i) {
    index.line_first_token.push_back(static_cast<uint32_t>(index.tokens.size()));
    const std::optional<InstructionSet> known = isa_at ? isa_at(i) : std::nullopt;
    // What the assembly knew replaces the set carried from above, so unread lines further down
    // continue from it.
    if (known) by_text = *known;
    const InstructionSet isa = by_text;
    index.isa.push_back(isa);
    LineScan scan(index, i, isa, is_macro);
    scan.run(nest);
    // .isa base / .isa dsp written on this line, for the lines the assembly did not read.
    auto [b, e] = index.tokens_of(i);
    // The line itself keeps the set it was scanned with; a change here takes effect from the next
    // line, unless isa_at has an answer there. Quoted and bare names are accepted in any letter
    // case.
    for (size_t t = b; t < e; ++t) {
      if (index.tokens[t].kind != TokenKind::directive || index.tokens[t].code != tok_isa) continue;
      for (size_t u = t + 1; u < e; ++u) {
        const std::string w = lower(index.tokens[u].text);
        if (w == "dsp" || w == "\"dsp\"") by_text = InstructionSet::dsp;
        if (w == "base" || w == "\"base\"") by_text = InstructionSet::base;
      }
    }
  }
  return index;
}

}  // namespace vorn::lsp
