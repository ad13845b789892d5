// The requests on top of the analyses: navigation, rename, hover,
// completion, signature help, outline, semantic tokens, folding, inlay
// hints and code actions.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "encode/decoder.h"
#include "encode/opcode_tables.h"
#include "lex/keywords.h"
#include "lex/tokens.h"
#include "lsp/server.h"
#include "parse/operand_record.h"
#include "symbols/symtab.h"

namespace vorn::lsp {

namespace {

// Changes the ASCII letters A to Z and leaves other bytes as they are, so the result has the
// length of the input and does not depend on the locale.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// `digits` is a minimum width: hex(0x1A, 4) gives "0x001A", while a value that needs more digits
// is printed in full. With the widths of 4 and 5 used here the text fits the buffer.
std::string hex(uint32_t v, int digits) {
  char b[24];
  std::snprintf(b, sizeof b, "0x%0*X", digits, v);
  return b;
}

// Shows the 20 bits of a word from bit 19 down, with a dot for a bit outside `mask` and a space
// after each group of four. For v = 0xA1234 and mask = 0xF0000 the result is "1010 .... .... ....
// ....".
std::string bits(uint32_t v, uint32_t mask) {
  std::string s;
  for (int b = 19; b >= 0; --b) {
    if (!(mask >> b & 1)) s += '.';
    else s += (v >> b & 1) ? '1' : '0';
    if (b % 4 == 0 && b) s += ' ';
  }
  return s;
}

// The name is lowered and the table's is not, so a match ignores case as long as the table holds
// lower-case names. The result points into the table; null means no entry.
const Keyword* find_in(const Keyword* table, int count, std::string_view name) {
  const std::string l = lower(name);
  for (int i = 0; i < count; ++i)
    if (l == table[i].name) return &table[i];
  return nullptr;
}

// Looks in the DSP tables whatever set is in force, so a rename cannot pick a word that is a
// keyword under that set. Directive names stand in their table without the dot, so a bare "org"
// counts as a keyword too.
bool is_keyword_name(std::string_view name) {
  return find_in(kDspMnemonics, kDspMnemonicCount, name) || find_in(kDspRegisters, kDspRegisterCount, name) ||
         find_in(kDirectives, kDirectiveCount, name);
}

// The test for the new name of a rename: an ASCII letter or underscore first, then those or
// digits, at most kNameMax bytes. "_a1" passes and "1a" does not. Length is checked first because
// s[0] is read next.
bool good_identifier(std::string_view s) {
  if (s.empty() || s.size() > SymbolTable::kNameMax) return false;
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!start(s[0])) return false;
  for (char c : s)
    if (!start(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// The operand forms in the notation of the language reference, by format.
const char* const kFormNotation[fmt_count] = {
    "(no operands)", "e, e, e ...", "s", "e", "e, t|f", "e, e", "Rg", "Rg, Rg", "Rg, Rg, Rg", "Rg, SR", "SR, Rg",
    "e, Rg", "e, Rg, Rg", "e, SR", "", "Rg, e", "(An), Rg", "Rg, (An)", "(An)+, Rg", "Rg, (An)+", "-(An), Rg",
    "Rg, -(An)", "(An)*, Rg", "Rg, (An)*", "(e, An), Rg", "Rg, (e, An)", "(Rx, An), Rg", "Rg, (Rx, An)",
    "(An)+, s", "s, (An)+", "-(An), s", "s, -(An)", "(An, Un)*, Rg, Rg", "(An, e)*, Rg, Rg", "(e, An), Rg, Rg"};

// What each field kind holds and the values it takes.
const char* field_description(int kind) {
  switch (kind) {
    case fk_dest_reg: return "destination register (r0..rf)";
    case fk_special_low: return "special register";
    case fk_source_reg: return "source register (r0..rf)";
    case fk_special_high: return "special register";
    case fk_address_reg: return "address register (r8..rf)";
    case fk_index_reg: return "first source / index register (r0..rf)";
    case fk_accumulator: return "accumulator (r4..r7)";
    case fk_update_reg: return "update register (u0..u3)";
    case fk_bit_index: return "bit index, 0..15";
    case fk_shift_count: return "shift count, 0..15";
    case fk_const8u: return "constant, 0..255";
    case fk_const10u: return "constant, 0..1023";
    case fk_const10s: return "constant, -512..511";
    case fk_update5s: return "update, -16..16, even, not 0";
    case fk_offset5u: return "data offset, 0..30, even";
    case fk_ldst_offset: return "offset, -128..127";
    case fk_page_offset: return "page offset, 0..254, even";
    case fk_direct_address: return "direct address, -1024..1023";
    case fk_branch10: return "branch target, within -512..511 words";
    case fk_branch14: return "long branch target, 14-bit offset";
    case fk_absolute16: return "absolute address, 0..65535";
    default: return "field";
  }
}

// The bit range of a mask, "15:12", or "" when empty.
std::string bit_ranges(uint32_t mask) {
  // Collects runs of set bits from bit 19 down, separated by commas: 0xF00F0 gives "19:16, 7:4",
  // and a run of a single bit is written as one number, "7".
  std::string out;
  // The loop header has no step because both paths move `b` themselves: by one over a clear bit,
  // or to just below the run that was written.
  for (int b = 19; b >= 0;) {
    if (!(mask >> b & 1)) {
      --b;
      continue;
    }
    int e = b;
    while (e > 0 && (mask >> (e - 1) & 1)) --e;
    if (!out.empty()) out += ", ";
    out += std::to_string(b);
    if (e != b) {
      out += ':';
      out += std::to_string(e);
    }
    b = e - 1;
  }
  return out;
}

// Names are lower case and without the dot, the form that directive_summary compares against.
struct DirectiveSummary {
  const char* name;
  const char* text;
};
// The lookup is a linear scan, so the order of the rows does not matter. A directive without a row
// here gets no detail in completion and is called "Not a directive." by hover, so a new directive
// needs a row.
const DirectiveSummary kDirectiveSummaries[] = {
    {"adrofs", "Adds an offset to the code-file addresses of the section's current region."},
    {"ascii", "Stores the bytes of a string."},
    {"asciz", "Stores the bytes of a string and a zero byte."},
    {"assert", "Reports an error when its expression is 0."},
    {"assign", "Gives a variable a value; it may be assigned again further down."},
    {"byte", "Stores 8-bit values."},
    {"data", "Switches to the data section (byte addresses)."},
    {"elif", "Starts a branch of a conditional group, taken when its expression is not 0."},
    {"else", "Starts the branch of a conditional group taken when no other was."},
    {"endif", "Ends a conditional group."},
    {"endm", "Ends a macro definition."},
    {"endr", "Ends a repetition body."},
    {"error", "Reports an error with the given text."},
    {"exitm", "Leaves the macro expansion."},
    {"if", "Starts a conditional group: the lines up to the next branch are assembled when its expression is not 0."},
    {"ifdef", "Starts a conditional group taken when the name is defined above."},
    {"ifndef", "Starts a conditional group taken when the name is not defined above."},
    {"incbin", "Stores the bytes of a file."},
    {"include", "Assembles the lines of another file here."},
    {"irp", "Repeats its body once for each item, with the parameter standing for the item."},
    {"isa", "Selects the instruction set: base or dsp."},
    {"long", "Stores 32-bit values."},
    {"macro", "Defines a macro: its name, its parameters (with defaults), its body up to .endm."},
    {"org", "Starts a region of the section in force at the given address."},
    {"p2align", "Aligns the location counter to a power of two."},
    {"rept", "Repeats its body the given number of times."},
    {"set", "Defines a constant: a name and its value, fixed in the first pass."},
    {"short", "Stores 16-bit values."},
    {"space", "Reserves bytes."},
    {"text", "Switches to the text section (word addresses)."},
    {"warning", "Reports a warning with the given text."},
};

// Takes the name without its dot, in either case. Null means there is no row, and callers must
// test for it before they build text from the result.
const char* directive_summary(std::string_view name) {
  for (const DirectiveSummary& d : kDirectiveSummaries)
    if (lower(name) == d.name) return d.text;
  return nullptr;
}

// The operand forms of a mnemonic: the formats the encoder has a row for.
std::string forms_of(const Keyword* k) {
  // Tries each format number in turn, and that number also indexes kFormNotation, so the notation
  // strings must stay in the order of the format constants. The result is one Markdown list line
  // per form; a null keyword gives an empty text.
  std::string out;
  if (!k) return out;
  for (int f = 0; f < fmt_count; ++f) {
    if (!find_encoding(k->token, f)) continue;
    out += "- `" + std::string(k->name);
    if (f != fmt_none) out += " " + std::string(kFormNotation[f]);
    out += "`\n";
  }
  return out;
}

// The local-label digit and the reference direction of a token "1b"/"1f"/"1".
int digit_of(const SourceToken& t) { return t.text.empty() ? -1 : t.text[0] - '0'; }

// The macro whose body holds `line`, or null.
const MacroDefinition* body_of(const SourceIndex& ix, uint32_t line) {
  for (const MacroDefinition& m : ix.macros)
    if (line > m.line && line < m.end_line) return &m;
  return nullptr;
}

// The `N:` of the body of `m` that a local label token of that body names:
// itself for a definition; for `Nb` the latest one above (its own line's
// included, as the label of a line is defined before its statement), for
// `Nf` the next one below. Nothing: the body has none there.
std::optional<std::pair<uint32_t, uint32_t>> body_label(const SourceIndex& ix, const MacroDefinition& m,
                                                        const SourceToken& t) {
  // A definition names itself, so no search is needed and its own position is the answer.
  if (t.kind == TokenKind::local_definition) return std::make_pair(t.line, t.start);
  const int d = digit_of(t);
  // Looks at the first token of a line alone, which is where a local label definition stands. The
  // test b < e comes first because a line may have no tokens.
  auto defines = [&](uint32_t l) -> const SourceToken* {
    auto [b, e] = ix.tokens_of(l);
    if (b < e && ix.tokens[b].kind == TokenKind::local_definition && digit_of(ix.tokens[b]) == d) return &ix.tokens[b];
    return nullptr;
  };
  if (t.code == tok_lbwd) {
    for (uint32_t l = t.line + 1; l-- > m.line + 1;)
      if (const SourceToken* x = defines(l)) return std::make_pair(x->line, x->start);
  } else {
    // A forward reference starts on the next line: a label on its own line is already defined when
    // the statement is read. The search stops before the line that ends the macro.
    for (uint32_t l = t.line + 1; l < m.end_line; ++l)
      if (const SourceToken* x = defines(l)) return std::make_pair(x->line, x->start);
  }
  return std::nullopt;
}

// The result is the key under which the symbol table and symbol_places hold a local label. Numbers
// start at 0 for each digit; the extra byte of the buffer is for the terminating zero.
std::string generated_name(int digit, int32_t number) {
  char buf[kLocalLabelNameMax + 1];
  local_label_name(digit, number, buf);
  return buf;
}

}  // namespace

// ---------------------------------------------------------------------------
// What is at a position

Server::Entity Server::entity_at(const std::string& path, uint32_t line, uint32_t column, Analysis*& a,
                                 const SourceToken** token) {
  // `a` is set before anything can return, so callers may use it whatever entity comes back.
  // `line` and `column` count from 0 and the column is in bytes, while the analysis counts lines
  // from 1, which is why lookups there use line + 1.
  a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  const SourceToken* t = ix.token_at(line, column);
  if (token) *token = t;
  Entity e;
  if (!t) return e;
  switch (t->kind) {
    case TokenKind::label_definition:
    case TokenKind::symbol_definition:
    case TokenKind::symbol_reference:
      // The names of macros and symbols are looked up apart, and a name may be in both. The symbol
      // wins then; a macro is reported just when the symbol table lacks the name.
      e.kind = a->products.macros.find(t->text) && !a->symbols.find(t->text) ? Entity::Kind::macro
                                                                              : Entity::Kind::symbol;
      e.name = t->text;
      // Variables are kept outside the symbol table because their value changes from line to line.
      // A non-zero `variable_line` is how definition_of, hover and rename tell a variable from a
      // label or constant, and it says from which line to look for the value.
      if (e.kind == Entity::Kind::symbol && !a->symbols.find(t->text) && a->variables.count(t->text)) {
        e.path = path;
        e.variable_line = line + 1;
        // On the assigned name itself the user means the new value, not the one in force before
        // the line; this flag is later passed on as `own_line` to assignment_at.
        e.at_assignment = t->kind == TokenKind::symbol_definition;
      }
      break;
    case TokenKind::macro_definition:
    case TokenKind::macro_invocation:
      e.kind = Entity::Kind::macro;
      e.name = t->text;
      break;
    case TokenKind::local_definition:
    case TokenKind::local_reference: {
      const LineFacts* f = a->facts(path, line + 1);
      const int d = digit_of(*t);
      // Lets through a digit alone or with one more character, such as "1", "1b" or "1:". Leaving
      // here keeps the entity as it was constructed.
      if (d < 0 || d > 9 || t->text.size() > 2) break;
      // This test comes before the use of the line facts, because a local label in a macro body
      // has no number of its own: each expansion defines it anew. It is identified by its place in
      // the body instead, with -1 as its number.
      if (const MacroDefinition* m = body_of(ix, line)) {
        e.kind = Entity::Kind::local;
        e.digit = d;
        e.number = -1;
        e.name = t->text;
        e.path = path;
        e.in_body = true;
        // The line of the macro directive serves as the identity of the body; occurrences compares
        // it to keep equal digits of different macros apart.
        e.body_macro = m->line;
        if (auto at = body_label(ix, *m, *t)) {
          const SourceToken* def = ix.token_at(at->first, at->second);
          e.body_definition = Place{path, at->first, at->second, def ? def->end : at->second + 1};
        }
        break;
      }
      // Without facts for the line, the count of definitions above it is unknown, so the label
      // cannot be numbered and stays unresolved.
      if (!f) break;
      e.kind = Entity::Kind::local;
      e.digit = d;
      // The counts include the line itself. When three `1:` have been read, the count is 3: `1:`
      // on that line and `1b` name definition 2, and `1f` names definition 3, the next to come. A
      // `1b` with none above gets -1, which definition_of refuses.
      if (t->kind == TokenKind::local_definition || t->code == tok_lbwd) e.number = f->local_counts[d] - 1;
      else e.number = f->local_counts[d];
      e.name = generated_name(d, e.number);
      break;
    }
    case TokenKind::string:
      // A string token does not say whether it is a file name; the index lists those apart. Line
      // and start together identify the token, and a string that matches no entry leaves the
      // entity unset.
      for (const IncludeName& inc : ix.includes) {
        if (inc.line != line || inc.start != t->start) continue;
        e.kind = Entity::Kind::include;
        e.name = inc.name;
        e.binary = inc.binary;
        e.target = resolve_include(inc.name, path, *a);
      }
      break;
    default:
      break;
  }
  return e;
}

std::string Server::resolve_include(const std::string& name, const std::string& including, const Analysis& a) {
  // Candidates in order of preference: the name as written, then beside the including file, then
  // in the include directories in option order. An absolute name is tried just as it stands.
  std::vector<std::string> candidates = {name};
  if (!name.empty() && name[0] != '/') {
    candidates.push_back(std::filesystem::path(including).parent_path().string() + "/" + name);
    for (const std::string& dir : a.options.include_dirs) candidates.push_back(dir + "/" + name);
  }
  // Files that the run did read come first, over all candidates, so that a file which merely
  // exists at an earlier candidate does not displace the one that was assembled.
  for (const std::string& c : candidates) {
    const std::string n = normal_path(c);
    if (a.reads(n) || a.reads_binary(n)) return n;
  }
  // Nothing the run read matches, as when assembly stopped before the directive. The candidates
  // are then tried through `fs_`, and an empty result means not found.
  for (const std::string& c : candidates) {
    std::string text;
    if (fs_.text(c, text)) return normal_path(c);
  }
  return {};
}

// The returned place counts lines from 0, unlike the analysis. Nothing is returned when the entity
// has no place in a source, and callers must expect that even for a name that is defined.
std::optional<Server::Place> Server::definition_of(const Entity& e, Analysis& a) {
  if (e.kind == Entity::Kind::include) {
    if (e.target.empty()) return std::nullopt;
    // A file has no defining token, so navigation goes to its first byte with an empty range.
    return Place{e.target, 0, 0, 0};
  }
  if (e.kind == Entity::Kind::macro) {
    // Files are searched in the order the run first read them and the first definition of that
    // name is taken, which is the same choice hover makes.
    for (const std::string& f : a.files) {
      const SourceIndex& ix = index_of(f, &a);
      for (const SourceToken& t : ix.tokens)
        if (t.kind == TokenKind::macro_definition && t.text == e.name) return Place{f, t.line, t.start, t.end};
    }
    return std::nullopt;
  }
  // Must come before the numbered local labels below: a label in a macro body carries the number
  // -1 and was already resolved by entity_at.
  if (e.in_body) return e.body_definition;
  SymbolPlace where;
  if (e.kind == Entity::Kind::symbol && e.variable_line > 0) {
    // A variable: the assignment in force at the use (the first one for a
    // use above it).
    const VariableAssignment* in_force = a.assignment_at(e.name, e.path, e.variable_line, e.at_assignment);
    auto v = a.variables.find(e.name);
    if (!in_force && v != a.variables.end() && !v->second.empty()) in_force = &v->second.front();
    if (!in_force) return std::nullopt;
    where = {in_force->file, in_force->line};
  } else if (e.kind == Entity::Kind::local) {
    // Both ends can be missed by a valid token: `1b` without a definition above has the number -1,
    // and `1f` without one below has a number equal to the size of the list.
    if (e.number < 0 || e.number >= static_cast<int32_t>(a.local_definitions[e.digit].size())) return std::nullopt;
    where = a.local_definitions[e.digit][static_cast<size_t>(e.number)];
  } else {
    auto it = a.symbol_places.find(e.name);
    // An empty file name marks a symbol defined on the command line, which has no source line to
    // go to.
    if (it == a.symbol_places.end() || it->second.file.empty()) return std::nullopt;
    where = it->second;
  }
  // Must be tested before the subtraction below, where 0 would wrap round to the largest unsigned
  // value.
  if (where.line == 0) return std::nullopt;
  const SourceIndex& ix = index_of(where.file, &a);
  const uint32_t line = where.line - 1;
  // The analysis records the line and not the column, so the column comes from the tokens of that
  // line.
  auto [b, end] = ix.tokens_of(line);
  for (size_t i = b; i < end; ++i) {
    const SourceToken& t = ix.tokens[i];
    const bool defines = t.kind == TokenKind::label_definition || t.kind == TokenKind::symbol_definition ||
                         t.kind == TokenKind::local_definition;
    // A local label is compared by digit because its entity holds the generated name, which the
    // source text never matches; other names compare as written.
    if (defines && (e.kind == Entity::Kind::local ? digit_of(t) == e.digit : t.text == e.name))
      return Place{where.file, line, t.start, t.end};
  }
  // Defined by an expansion: the invocation's line.
  const uint32_t len = line < ix.lines.size() ? static_cast<uint32_t>(ix.lines[line].size()) : 0;
  return Place{where.file, line, 0, len};
}

// Lists files with the assembly to read them in: `a` first, then the mains of the project, then
// other analyses that read `path`. A file that several of them share is paired with the first one.
// The files of `a` therefore stay with `a`, which occurrences needs for local labels.
std::vector<std::pair<std::string, Analysis*>> Server::project_files(const std::string& path, Analysis* a) {
  std::vector<Analysis*> all = {a};
  const ProjectSettings project = project_of(path);
  for (const std::string& main : project.mains) {
    auto it = analyses_.find(main);
    // A main that has no analysis yet is assembled here, so the first request for references or a
    // rename can cost a run for each such main.
    Analysis* m = it != analyses_.end() ? it->second.get() : analyse_main(main, project.args);
    if (std::find(all.begin(), all.end(), m) == all.end()) all.push_back(m);
  }
  for (auto& [main, other] : analyses_)
    if (other->reads(path) && std::find(all.begin(), all.end(), other.get()) == all.end()) all.push_back(other.get());
  std::vector<std::pair<std::string, Analysis*>> files;
  // Guards against a shared include file being listed twice, which would give double references
  // and overlapping rename edits.
  std::set<std::string> seen;
  for (Analysis* x : all)
    for (const std::string& f : x->files)
      if (seen.insert(f).second) files.emplace_back(f, x);
  return files;
}

std::vector<Server::Place> Server::occurrences(const Entity& e, Analysis& a, bool include_definition,
                                               const std::vector<std::pair<std::string, Analysis*>>& files) {
  std::vector<Place> out;
  // Worked out once, before the loop: it is needed to leave the definition out when asked, and to
  // find the body label that others are compared with.
  const std::optional<Place> def = definition_of(e, a);
  for (const auto& [f, in] : files) {
    // Local labels and include names are resolved in one assembly only.
    if (in != &a && (e.kind == Entity::Kind::local || e.kind == Entity::Kind::include)) continue;
    const SourceIndex& ix = index_of(f, in);
    for (const SourceToken& t : ix.tokens) {
      bool match = false;
      switch (e.kind) {
        // Compared by text alone, without regard to the value: all assignments and uses of a
        // variable, and uses of a label in other assemblies of the project, count as the same
        // name.
        case Entity::Kind::symbol:
          match = (t.kind == TokenKind::label_definition || t.kind == TokenKind::symbol_definition ||
                   t.kind == TokenKind::symbol_reference) &&
                  t.text == e.name;
          break;
        case Entity::Kind::macro:
          match = (t.kind == TokenKind::macro_definition || t.kind == TokenKind::macro_invocation) && t.text == e.name;
          break;
        case Entity::Kind::local: {
          if ((t.kind != TokenKind::local_reference && t.kind != TokenKind::local_definition) || digit_of(t) != e.digit)
            break;
          // Entered when either side is in a macro body, so a label in a body is never matched
          // with one outside it, even when the digits agree.
          if (e.in_body || body_of(ix, t.line)) {
            // In a macro body: the tokens of the same body that name the same `N:`.
            const MacroDefinition* m = body_of(ix, t.line);
            if (!e.in_body || f != e.path || !m || m->line != e.body_macro) break;
            const auto at = body_label(ix, *m, t);
            // Comparing the line is enough, since body_label accepts no more than one definition
            // per line. When the entity has no definition in the body, no token matches.
            match = at && e.body_definition && at->first == e.body_definition->line;
            break;
          }
          const LineFacts* lf = a.facts(f, t.line + 1);
          if (!lf) break;
          // The same numbering as in entity_at, and the two must stay in step: with a count of 3,
          // a definition or `b` reference is number 2 and an `f` reference is number 3.
          int32_t n = t.kind == TokenKind::local_definition || t.code == tok_lbwd ? lf->local_counts[e.digit] - 1
                                                                                   : lf->local_counts[e.digit];
          match = n == e.number;
          break;
        }
        case Entity::Kind::include:
          // Compared by the file found and not by the text, so two different spellings that lead
          // to the same file are both occurrences.
          if (t.kind == TokenKind::string) {
            for (const IncludeName& inc : ix.includes)
              if (inc.line == t.line && inc.start == t.start && resolve_include(inc.name, f, a) == e.target)
                match = true;
          }
          break;
        case Entity::Kind::none:
          break;
      }
      if (!match) continue;
      Place p{f, t.line, t.start, t.end};
      // The start position decides; the end is not compared. Without a definition place no token
      // counts as one, and all matches are returned even when the definition was to be left out.
      const bool is_def = def && def->path == p.path && def->line == p.line && def->start == p.start;
      if (is_def && !include_definition) continue;
      out.push_back(p);
    }
  }
  return out;
}

// Each failure gives null, which the protocol takes as "no definition": a position that cannot be
// read, nothing at the cursor, or a name without a place in a source.
json Server::definition(const json& params) {
  std::string path;
  uint32_t line, column;
  if (!position(params, path, line, column)) return nullptr;
  Analysis* a;
  const Entity e = entity_at(path, line, column, a, nullptr);
  if (e.kind == Entity::Kind::none) return nullptr;
  auto def = definition_of(e, *a);
  if (!def) return nullptr;
  return location(*def);
}

// Serves two requests. Highlighting stays within the current file and answers with ranges and
// kinds; a search for references covers the project and answers with locations.
json Server::references(const json& params, bool highlight) {
  std::string path;
  uint32_t line, column;
  if (!position(params, path, line, column)) return json::array();
  Analysis* a;
  const Entity e = entity_at(path, line, column, a, nullptr);
  json out = json::array();
  // The answer for "nothing here" differs by request: null for highlights, an empty array for
  // references.
  if (e.kind == Entity::Kind::none) return highlight ? json(nullptr) : out;
  bool with_def = true;
  if (!highlight) {
    const json* ctx = params.contains("context") ? &params["context"] : nullptr;
    // The definition is left out unless the client asks for it; a request without a context is
    // taken as not asking.
    with_def = ctx && ctx->value("includeDeclaration", false);
  }
  const std::optional<Place> def = definition_of(e, *a);
  // Highlights are asked for on cursor moves, so the list holds the current file alone and no
  // further main is assembled for them.
  const auto files = highlight ? std::vector<std::pair<std::string, Analysis*>>{{path, a}} : project_files(path, a);
  for (const Place& p : occurrences(e, *a, with_def, files)) {
    if (highlight) {
      if (p.path != path) continue;
      const bool is_def = def && def->path == p.path && def->line == p.line && def->start == p.start;
      json r = location(p)["range"];
      // In the protocol 3 is a write and 2 a read: the place of the definition is shown as the
      // write, other uses as reads, further assignments of a variable included.
      out.push_back({{"range", r}, {"kind", is_def ? 3 : 2}});
    } else {
      out.push_back(location(p));
    }
  }
  return out;
}

json Server::prepare_rename(const json& params) {
  std::string path;
  uint32_t line, column;
  if (!position(params, path, line, column)) return nullptr;
  Analysis* a;
  const SourceToken* t = nullptr;
  const Entity e = entity_at(path, line, column, a, &t);
  if (!t || (e.kind != Entity::Kind::symbol && e.kind != Entity::Kind::macro)) return nullptr;
  // A name that is neither in the symbol table nor a variable is refused here, before the user
  // types a new name. Null tells the client that nothing can be renamed.
  if (e.kind == Entity::Kind::symbol && !a->symbols.find(e.name) && e.variable_line == 0) return nullptr;
  const SourceIndex& ix = index_of(path, a);
  return {{"range", range(ix, line, t->start, t->end)}, {"placeholder", t->text}};
}

// Checks the new name first and builds the edit after that, so a refusal changes nothing. A
// refusal is an object with the text under "__error" in place of the edit.
json Server::rename(const json& params) {
  std::string path;
  uint32_t line, column;
  if (!position(params, path, line, column)) return nullptr;
  const std::string name = params.at("newName").get<std::string>();
  Analysis* a;
  const Entity e = entity_at(path, line, column, a, nullptr);
  if (e.kind != Entity::Kind::symbol && e.kind != Entity::Kind::macro)
    return {{"__error", "only labels, constants, variables and macros can be renamed"}};
  if (!good_identifier(name)) return {{"__error", "\"" + name + "\" is not a name"}};
  if (is_keyword_name(name)) return {{"__error", "\"" + name + "\" is a keyword"}};
  const auto files = project_files(path, a);
  // One assembly is paired with many files; the set makes sure that each is asked once about the
  // new name.
  std::set<Analysis*> assemblies;
  for (const auto& [f, in] : files) assemblies.insert(in);
  // A name free in one assembly may be taken in another that shares its files, so each is checked
  // for symbols, macros and variables. Renaming to the same name is let through, since it would
  // otherwise collide with itself.
  for (Analysis* x : assemblies)
    if (name != e.name && (x->symbols.find(name) || x->products.macros.find(name) || x->variables.count(name)))
      return {{"__error", "\"" + name + "\" is already defined"}};
  json changes = json::object();
  for (const Place& p : occurrences(e, *a, true, files)) {
    const SourceIndex& ix = current_index(p.path);
    // The key for a file is made at its first edit: the new JSON value is null, and push_back
    // turns it into an array.
    changes[uri_of(p.path)].push_back({{"range", range(ix, p.line, p.start, p.end)}, {"newText", name}});
  }
  return {{"changes", changes}};
}

// ---------------------------------------------------------------------------
// Hover

json Server::hover(const json& params) {
  // The kind of token decides for mnemonics and directives, which are no entities; after that the
  // entity decides. A variable must be tested before the plain symbols, because it has the same
  // kind but is absent from the symbol table.
  std::string path;
  uint32_t line, column;
  if (!position(params, path, line, column)) return nullptr;
  Analysis* a;
  const SourceToken* t = nullptr;
  const Entity e = entity_at(path, line, column, a, &t);
  if (!t) return nullptr;
  const SourceIndex& ix = index_of(path, a);
  std::string md;
  if (t->kind == TokenKind::mnemonic) {
    // The set is that of the line, since `.isa` can change it within a file. It decides the table
    // searched and so the operand forms shown.
    const bool dsp = line < ix.isa.size() && ix.isa[line] == InstructionSet::dsp;
    const Keyword* k = dsp ? find_in(kDspMnemonics, kDspMnemonicCount, t->text)
                           : find_in(kBaseMnemonics, kBaseMnemonicCount, t->text);
    md += "**" + lower(t->text) + "**" + (k && dsp_only(k->token) ? " (DSP set)" : "") + "\n\n";
    const auto& code = a->code(fs_);
    const LineCode* c = nullptr;
    // The code map counts lines from 1. `c` stays null for a line the second pass made nothing of,
    // and the word and its table are then left out.
    if (auto f = code.find(path); f != code.end())
      if (auto l = f->second.find(line + 1); l != f->second.end()) c = &l->second;
    if (c && c->words > 0) {
      const uint32_t w = c->first_word;
      md += "Word `" + hex(w, 5) + "` at address `" + hex(c->address, 4) + "`";
      if (c->words > 1) md += " (" + std::to_string(c->words) + " words)";
      md += "\n\n";
      // The address goes in as well as the word, because some operands are targets that depend on
      // it. A word that does not decode is still shown, just without the table of fields.
      if (auto d = decode_instruction(w, c->address)) {
        md += "| bits | field | value |\n|---|---|---|\n";
        const uint32_t fixed = fixed_mask(*d->row);
        md += "| " + bit_ranges(fixed) + " | fixed `" + bits(w, fixed) + "` | " + hex(w & fixed, 5) + " |\n";
        // The kind of some fields depends on the first register decoded, so it is handed to
        // insertion_kind; 0 stands in when the instruction has no register.
        const int8_t first = d->register_count > 0 ? d->registers[0] : 0;
        for (int i = 0; i < d->row->ops.count; ++i) {
          const FieldInsert& ins = d->row->ops.at[i];
          // A register list has its own mask and its text comes ready from the decoder, so it is
          // written here and skips the handling of single fields below.
          if (ins.from == Operand::list || ins.from == Operand::list_reversed) {
            md += "| " + bit_ranges(kRegListMask) + " | register list `" + d->list + "` | " +
                  hex(w & kRegListMask, 5) + " |\n";
            continue;
          }
          const int kind = insertion_kind(*d->row, i, first);
          const uint32_t mask = field_mask(kind);
          // An empty mask means that the insertion has no bits of its own to show, so it gets no
          // row.
          if (mask == 0) continue;
          const int32_t v = field_extract(w, kind, c->address);
          std::string value;
          // Field kinds below 8 are taken as registers and shown by name, so the order of the
          // field kinds matters here. A number without a register name is shown as the plain
          // number.
          if (kind < 8) {
            const char* r = register_name(v);
            value = r ? std::string(r) + " (" + std::to_string(v) + ")" : std::to_string(v);
          } else {
            value = std::to_string(v);
            // Targets and addresses are read more easily in hex. The value is cut to 16 bits, so
            // that -1 shows as 0xFFFF and not with eight digits.
            if (kind == fk_branch10 || kind == fk_branch14 || kind == fk_absolute16)
              value = hex(static_cast<uint32_t>(v) & 0xFFFF, 4);
          }
          md += "| " + bit_ranges(mask) + " | " + field_description(kind) + " | " + value + " |\n";
        }
        // For these two kinds of row the choice between t and f is read straight from bit 7 of the
        // word and gets a row of its own after the operand fields.
        if (d->row->special == Special::tf_from_cond || d->row->special == Special::tf_from_sign)
          md += "| 7 | t/f bit | " + std::to_string((w >> 7) & 1) + " |\n";
        md += "\n";
      }
    } else if (!a->reached_second_pass) {
      md += "_The word is shown once the first pass reports no error._\n\n";
    }
    md += "Operand forms:\n\n" + forms_of(k);
  } else if (t->kind == TokenKind::directive) {
    // The token starts with the dot, and blanks may stand between it and the name; both are
    // removed before the name is looked up.
    std::string name = t->text.substr(1);
    while (!name.empty() && (name[0] == ' ' || name[0] == '\t')) name.erase(0, 1);
    const char* s = directive_summary(name);
    md = "**." + lower(name) + "**\n\n" + (s ? s : "Not a directive.");
  } else if (e.kind == Entity::Kind::macro) {
    const MacroDefinition* m = nullptr;
    std::string where;
    for (const std::string& f : a->files) {
      for (const MacroDefinition& d : index_of(f, a).macros)
        if (d.name == e.name && !m) {
          m = &d;
          where = std::filesystem::path(f).filename().string() + ":" + std::to_string(d.line + 1);
        }
    }
    md = "**macro " + e.name + "**";
    if (m) {
      md += "\n\n```\n" + e.name;
      // Rebuilds the heading of the macro with its defaults, as in "copy src, n=4": a space before
      // the first parameter and a comma before the others.
      for (size_t i = 0; i < m->parameters.size(); ++i) {
        md += (i ? ", " : " ") + m->parameters[i];
        if (m->has_default[i]) md += "=" + m->defaults[i];
      }
      md += "\n```\n\nDefined at " + where;
    }
  } else if (e.kind == Entity::Kind::symbol && e.variable_line > 0) {
    // at() cannot fail here, because entity_at sets `variable_line` just for names it has found in
    // this map.
    const auto& all = a->variables.at(e.name);
    md = "**variable** `" + e.name + "`";
    if (const VariableAssignment* v = a->assignment_at(e.name, path, line + 1, e.at_assignment)) {
      md += "\n\nValue " + std::string(e.at_assignment ? "assigned here" : "here") + ": " + std::to_string(v->value) +
            " (`" + hex(static_cast<uint32_t>(v->value), 4) + "`), assigned at " +
            std::filesystem::path(v->file).filename().string() + ":" + std::to_string(v->line);
      if (v->via_line > 0)
        md += " in the expansion at " + std::filesystem::path(v->via_file).filename().string() + ":" +
              std::to_string(v->via_line);
      if (e.at_assignment) {
        size_t here = 0;
        // Adds up the assignments that expansions made on this very line, each comparison counting
        // as 0 or 1. The value shown is that of one expansion, so more than one is mentioned.
        for (const VariableAssignment& x : all) here += x.via_line > 0 && x.file == path && x.line == line + 1;
        if (here > 1) md += "; " + std::to_string(here) + " expansions assign on this line";
      }
    } else {
      md += "\n\nNot assigned above this line";
    }
    // A line of a macro body or repetition: each expansion reads the value
    // in force where it runs; the one shown is the first's.
    if (const ExpandedLine* x = a->expanded_line(path, line + 1); x && !e.at_assignment)
      md += "\n\nAs the first of " + std::to_string(x->times) + (x->times == 1 ? " expansion" : " expansions") +
            " of this line reads it, at " + std::filesystem::path(x->via_file).filename().string() + ":" +
            std::to_string(x->via_line);
    md += "\n\nFirst assigned at " + std::filesystem::path(all.front().file).filename().string() + ":" +
          std::to_string(all.front().line) + "; the value changes on " + std::to_string(all.size()) +
          (all.size() == 1 ? " line" : " lines");
  } else if (e.in_body) {
    // No value is given, since each expansion has its own label. The index gives the macro's name,
    // with "?" in case no body is found.
    const MacroDefinition* m = body_of(ix, line);
    md = "**local label** `" + t->text + "` of each expansion of macro " + (m ? m->name : std::string("?"));
    if (e.body_definition)
      md += "\n\nDefined at " + std::filesystem::path(path).filename().string() + ":" +
            std::to_string(e.body_definition->line + 1) + " in the body";
    else
      md += "\n\nNot in the body: the caller's label, as each invocation finds it";
  } else if (e.kind == Entity::Kind::symbol || e.kind == Entity::Kind::local) {
    const Symbol* s = a->symbols.find(e.name);
    if (!s) {
      md = "`" + e.name + "`: not defined";
    } else {
      const char* kind = s->kind == kConstant ? "constant" : s->kind == kLocalLabel ? "local label" : "label";
      md = "**" + std::string(kind) + "** `" + (e.kind == Entity::Kind::local ? t->text : e.name) + "`";
      if (e.kind == Entity::Kind::local) md += " (" + e.name + ")";
      // The same 32 bits twice: signed in decimal and unsigned in hex, so that 0xFFFFFFFF reads as
      // -1. The hex text has at least four digits.
      md += "\n\nValue: " + std::to_string(static_cast<int32_t>(s->value)) + " (`" + hex(s->value, 4) + "`)";
      // A constant belongs to no section, so no memory is named for it. The unit matters to the
      // reader: text addresses count words and data addresses count bytes.
      if (s->kind != kConstant) md += std::string("\n\nMemory: ") + (s->section == 1 ? "data (byte address)" : "text (word address)");
      auto p = a->symbol_places.find(e.name);
      if (p != a->symbol_places.end()) {
        if (p->second.file.empty()) md += "\n\nDefined on the command line";
        else md += "\n\nDefined at " + std::filesystem::path(p->second.file).filename().string() + ":" + std::to_string(p->second.line);
      }
    }
  } else if (e.kind == Entity::Kind::include) {
    md = std::string(e.binary ? "**binary file** `" : "**include** `") + e.name + "`" +
         (e.target.empty() ? std::string(": not found") : "\n\n" + e.target);
    // The size is asked for with an error code, so a file that is gone or cannot be read leaves
    // the size out and does not throw.
    std::error_code ec;
    if (e.binary && !e.target.empty())
      if (const auto size = std::filesystem::file_size(e.target, ec); !ec) md += "\n\n" + std::to_string(size) + " bytes";
  } else if (t->kind == TokenKind::builtin) {
    md = "**defined(NAME)**\n\n1 when NAME is defined above the line (a label, a constant, a `-D` name or a variable "
         "already assigned), else 0.";
  } else if (t->kind == TokenKind::reg) {
    md = "**register** `" + lower(t->text) + "`";
  } else {
    // Tokens that none of the branches above covers, such as numbers and comments, get no hover at
    // all.
    return nullptr;
  }
  return {{"contents", {{"kind", "markdown"}, {"value", md}}}, {"range", range(ix, line, t->start, t->end)}};
}

// ---------------------------------------------------------------------------
// Completion and signature help

json Server::completion(const json& params) {
  std::string path;
  uint32_t line, column;
  if (!position(params, path, line, column)) return json::array();
  Analysis* a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  // The line may lie past the end of the indexed text; an empty view then stands for it, and the
  // cursor column is cut to the length in the same way.
  const std::string_view text = line < ix.lines.size() ? ix.lines[line] : std::string_view();
  const std::string_view before = text.substr(0, std::min<size_t>(column, text.size()));
  const bool dsp = line < ix.isa.size() && ix.isa[line] == InstructionSet::dsp;
  json items = json::array();
  // Where the cursor stands: the keyword of a statement (after the
  // indentation or a local label), a directive name, or the operand field.
  size_t p = 0;
  // A local label such as `1:` may stand in front of a statement, so the search for the keyword
  // starts after it. Any other text in the first column, except a dot, is a label being typed and
  // gets no proposals.
  if (before.size() >= 2 && before[0] >= '0' && before[0] <= '9' && before[1] == ':') p = 2;
  else if (!before.empty() && before[0] != ' ' && before[0] != '\t' && before[0] != '.') return items;  // a label
  while (p < before.size() && (before[p] == ' ' || before[p] == '\t')) ++p;
  const std::string_view rest = before.substr(p);
  // A semicolon before the cursor means a comment has begun, where nothing is proposed.
  if (rest.find(';') != std::string_view::npos) return items;
  // With no blank after the start of the statement, the cursor is still in its first word; from
  // the first blank on it is in the operand field.
  const bool keyword_position = rest.find_first_of(" \t") == std::string_view::npos;
  if (keyword_position && !rest.empty() && rest[0] == '.') {
    for (int i = 0; i < kDirectiveCount; ++i) {
      // The filter text repeats the dot, so that what the user has typed, dot included, is matched
      // against the whole label.
      json item = {{"label", "." + std::string(kDirectives[i].name)}, {"kind", 14},
                   {"filterText", "." + std::string(kDirectives[i].name)}};
      if (const char* s = directive_summary(kDirectives[i].name)) item["detail"] = s;
      items.push_back(item);
    }
    return items;
  }
  // Mnemonics and macros must not start in the first column, so they are offered after an
  // indentation or local label, and also on a line that is still empty before the cursor.
  if (keyword_position && (p > 0 || before.empty())) {
    const Keyword* table = dsp ? kDspMnemonics : kBaseMnemonics;
    const int count = dsp ? kDspMnemonicCount : kBaseMnemonicCount;
    for (int i = 0; i < count; ++i)
      items.push_back({{"label", table[i].name}, {"kind", 14}, {"detail", dsp_only(table[i].token) ? "DSP instruction" : "instruction"}});
    for (const std::string& f : a->files) {
      for (const MacroDefinition& m : index_of(f, a).macros) {
        // The snippet has numbered stops filled with the default or else the parameter's name. A
        // macro copy with the parameters src and n=4 gives "copy ${1:src}, ${2:4}" to insert and
        // "copy src, n" to display.
        std::string snippet = m.name, signature = m.name;
        for (size_t i = 0; i < m.parameters.size(); ++i) {
          snippet += (i ? ", ${" : " ${") + std::to_string(i + 1) + ":" +
                     (m.has_default[i] ? m.defaults[i] : m.parameters[i]) + "}";
          signature += (i ? ", " : " ") + m.parameters[i];
        }
        items.push_back({{"label", m.name}, {"kind", 15}, {"detail", "macro " + signature},
                         {"insertText", snippet}, {"insertTextFormat", 2}});
      }
    }
    return items;
  }
  // The operand field: the registers of the set in force, then the symbols.
  const Keyword* regs = dsp ? kDspRegisters : kBaseRegisters;
  const int reg_count = dsp ? kDspRegisterCount : kBaseRegisterCount;
  for (int i = 0; i < reg_count; ++i) {
    // The register tables also hold the two set names that `.isa` takes; they are no registers, so
    // they are passed over.
    if (regs[i].token == tok_base || regs[i].token == tok_dsp) continue;
    items.push_back({{"label", regs[i].name}, {"kind", 12}, {"detail", "register"}});
  }
  for (const Symbol& s : a->symbols.nodes()) {
    // Local labels stand in the table under their generated names, while the source refers to them
    // by digit and direction, so they are no use as proposals.
    if (s.kind == kLocalLabel) continue;
    const std::string name(a->symbols.name(s));
    const char* what = s.kind == kConstant ? "constant" : s.section == 1 ? "data label" : "label";
    items.push_back({{"label", name}, {"kind", s.kind == kConstant ? 21 : 6},
                     {"detail", std::string(what) + " = " + hex(s.value, 4)}});
  }
  // The variables, with the value in force at the line.
  for (const auto& [name, assignments] : a->variables) {
    // Asked with `own_line` false, because an expression on an `.assign` line still sees the value
    // from before that line. Above the first assignment there is none, and the plain word is
    // shown.
    const VariableAssignment* v = a->assignment_at(name, path, line + 1, false);
    items.push_back({{"label", name}, {"kind", 6},
                     {"detail", v ? "variable = " + std::to_string(v->value) : std::string("variable")}});
  }
  // defined(NAME) in an expression.
  items.push_back({{"label", "defined"}, {"kind", 3}, {"detail", "defined(NAME): 1 when NAME is defined, else 0"},
                   {"insertText", "defined(${1:NAME})"}, {"insertTextFormat", 2}});
  return items;
}

json Server::signature_help(const json& params) {
  std::string path;
  uint32_t line, column;
  if (!position(params, path, line, column)) return nullptr;
  Analysis* a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  auto [b, e] = ix.tokens_of(line);
  const SourceToken* invocation = nullptr;
  for (size_t i = b; i < e; ++i)
    if (ix.tokens[i].kind == TokenKind::macro_invocation) invocation = &ix.tokens[i];
  // Help starts at the end of the macro's name; before it the cursor is not in an argument.
  if (!invocation || column < invocation->end) return nullptr;
  const MacroDefinition* m = nullptr;
  for (const std::string& f : a->files)
    for (const MacroDefinition& d : index_of(f, a).macros)
      if (d.name == invocation->text && !m) m = &d;
  if (!m) return nullptr;
  // The argument the cursor is in: commas outside parentheses and quotes.
  const std::string_view text = ix.lines[line];
  int active = 0, depth = 0;
  char quote = 0;
  // Counts the commas between the name and the cursor. In `copy (a, b), "x,y", ` the ones inside
  // parentheses and quotes do not count, so `active` is 2 and the third argument is meant.
  for (size_t i = invocation->end; i < column && i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      // A string is closed by the kind of quote that opened it, so an apostrophe within double
      // quotes is plain text.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // The depth never drops below 0, so an unmatched closing parenthesis does not hide the
      // commas after it.
      if (depth) --depth;
    } else if (c == ',' && depth == 0) {
      ++active;
    } else if (c == ';') {
      return nullptr;
    }
  }
  std::string label = m->name;
  json parameters = json::array();
  for (size_t i = 0; i < m->parameters.size(); ++i) {
    label += i ? ", " : " ";
    // A parameter is marked by its start and end offset in the label, the end being just past it:
    // in "copy src, n=4" these are 5 to 8 and 10 to 13. Offsets avoid a wrong match when a name
    // also occurs elsewhere in the label.
    const uint32_t from = static_cast<uint32_t>(label.size());
    label += m->parameters[i];
    if (m->has_default[i]) label += "=" + m->defaults[i];
    parameters.push_back({{"label", {from, static_cast<uint32_t>(label.size())}}});
  }
  // The active parameter is held within the list: surplus commas stay on the last parameter, and a
  // macro without parameters gives 0.
  return {{"signatures", {{{"label", label}, {"parameters", parameters}}}},
          {"activeSignature", 0},
          {"activeParameter", std::min<int>(active, std::max<int>(0, static_cast<int>(m->parameters.size()) - 1))}};
}

// ---------------------------------------------------------------------------
// Outline

json Server::document_symbols(const json& params) {
  const std::string path = path_of(params.at("textDocument").at("uri").get<std::string>());
  if (path.empty()) return json::array();
  Analysis* a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  json out = json::array();
  std::set<std::string> variables_seen;
  for (const SourceToken& t : ix.tokens) {
    int kind = 0;
    std::string detail;
    if (t.kind == TokenKind::label_definition) {
      const Symbol* s = a->symbols.find(t.text);
      // Kinds are numbers of the protocol: a label in the data section is shown as a variable
      // (13), other labels as functions (12). A label that the analysis does not know is listed as
      // well, without an address.
      kind = s && s->section == 1 ? 13 : 12;
      detail = s ? hex(s->value, 4) : "";
    } else if (t.kind == TokenKind::symbol_definition && !a->symbols.find(t.text) && a->variables.count(t.text)) {
      // A variable, at its first assignment in this file.
      if (!variables_seen.insert(t.text).second) continue;
      kind = 13;
      detail = "variable";
    } else if (t.kind == TokenKind::symbol_definition) {
      const Symbol* s = a->symbols.find(t.text);
      kind = 14;
      detail = s ? std::to_string(static_cast<int32_t>(s->value)) : "";
    } else if (t.kind == TokenKind::macro_definition) {
      kind = 6;
      detail = "macro";
    } else {
      continue;
    }
    uint32_t end_line = t.line;
    // A macro spans its whole body, up to the line that ends it; other symbols span the line they
    // stand on.
    for (const MacroDefinition& m : ix.macros)
      if (t.kind == TokenKind::macro_definition && m.line == t.line) end_line = m.end_line;
    const uint32_t end_char = end_line < ix.lines.size() ? static_cast<uint32_t>(ix.lines[end_line].size()) : 0;
    json full = {{"start", {{"line", t.line}, {"character", 0}}},
                 {"end", {{"line", end_line}, {"character", to_client(ix.lines[end_line], end_char)}}}};
    // The protocol requires the selection range, here the name, to lie within the full range,
    // which is why the latter starts at column 0 and not at the token.
    out.push_back({{"name", t.text}, {"detail", detail}, {"kind", kind}, {"range", full},
                   {"selectionRange", range(ix, t.line, t.start, t.end)}});
  }
  return out;
}

// Searches the analyses that exist now and starts none. The query matches anywhere in a name
// without regard to case, and an empty one matches all names.
json Server::workspace_symbols(const json& params) {
  const std::string query = lower(params.value("query", std::string()));
  json out = json::array();
  std::set<std::string> seen;
  for (auto& [main, a] : analyses_) {
    for (const std::string& f : a->files) {
      const SourceIndex& ix = index_of(f, a.get());
      for (const SourceToken& t : ix.tokens) {
        if (t.kind != TokenKind::label_definition && t.kind != TokenKind::symbol_definition &&
            t.kind != TokenKind::macro_definition)
          continue;
        if (!query.empty() && lower(t.text).find(query) == std::string::npos) continue;
        // A variable once per file, at its first assignment there.
        const bool variable = t.kind == TokenKind::symbol_definition && !a->symbols.find(t.text) && a->variables.count(t.text);
        // The key is file, line and name, so a file that several assemblies include is listed
        // once. For a variable "=" replaces the line, which makes its later assignments in that
        // file give the same key.
        const std::string key = f + ":" + (variable ? std::string("=") : std::to_string(t.line)) + ":" + t.text;
        if (!seen.insert(key).second) continue;
        const int kind = t.kind == TokenKind::macro_definition ? 6 : variable ? 13 : t.kind == TokenKind::symbol_definition ? 14 : 12;
        out.push_back({{"name", t.text}, {"kind", kind},
                       {"location", {{"uri", uri_of(f)}, {"range", range(ix, t.line, t.start, t.end)}}},
                       {"containerName", std::filesystem::path(f).filename().string()}});
      }
    }
  }
  return out;
}

// Writes five numbers per token, as the protocol lays down: line and start relative to the token
// before, then length, type and modifiers.
json Server::semantic_tokens(const json& params) {
  const std::string path = path_of(params.at("textDocument").at("uri").get<std::string>());
  json data = json::array();
  if (path.empty()) return {{"data", data}};
  Analysis* a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  // The legend of initialize: keyword macro enumMember number string
  // comment label variable function parameter operator; modifiers
  // declaration (1) and readonly (2).
  uint32_t prev_line = 0, prev_start = 0;
  for (const SourceToken& t : ix.tokens) {
    int type = -1, mods = 0;
    switch (t.kind) {
      case TokenKind::mnemonic: type = 0; break;
      case TokenKind::directive: type = 1; break;
      case TokenKind::reg: type = 2; break;
      case TokenKind::number: type = 3; break;
      case TokenKind::string: type = 4; break;
      case TokenKind::comment: type = 5; break;
      case TokenKind::label_definition: type = 6; mods = 1; break;
      case TokenKind::local_definition: type = 6; mods = 1; break;
      case TokenKind::local_reference: type = 6; break;
      case TokenKind::symbol_definition: type = 7; mods = 1 | 2; break;
      case TokenKind::symbol_reference: {
        const Symbol* s = a->symbols.find(t.text);
        // The order decides the colour of a name with several meanings: constant, then macro, then
        // label. What is left, variables and unknown names, is shown as a variable without the
        // readonly mark.
        if (s && s->kind == kConstant) { type = 7; mods = 2; }
        else if (a->products.macros.find(t.text)) type = 8;
        else type = s ? 6 : 7;
        break;
      }
      case TokenKind::macro_definition: type = 8; mods = 1; break;
      case TokenKind::macro_invocation: type = 8; break;
      case TokenKind::parameter: type = 9; break;
      case TokenKind::op: type = 10; break;
      case TokenKind::builtin: type = 0; break;
      case TokenKind::keyword_unknown: break;
    }
    // Unknown keywords keep the type -1 and are left out, like empty tokens. The previous position
    // is not moved for them, so the next distance still counts from the last token written.
    if (type < 0 || t.end <= t.start) continue;
    const std::string_view text = ix.lines[t.line];
    // Columns are converted from bytes to the client's units before distances and lengths are
    // taken; a difference of byte columns would be off on lines with non-ASCII text.
    const uint32_t start = to_client(text, t.start), end = to_client(text, t.end);
    const uint32_t dl = t.line - prev_line;
    // The start is relative just within a line. Tokens at (3, 8), (3, 13) and (5, 4) become (3,
    // 8), (0, 5) and (2, 4). The tokens must come in source order, as the unsigned differences
    // would otherwise wrap.
    const uint32_t ds = dl == 0 ? start - prev_start : start;
    data.push_back(dl);
    data.push_back(ds);
    data.push_back(end - start);
    data.push_back(type);
    data.push_back(mods);
    prev_line = t.line;
    prev_start = start;
  }
  return {{"data", data}};
}

json Server::folding_ranges(const json& params) {
  const std::string path = path_of(params.at("textDocument").at("uri").get<std::string>());
  json out = json::array();
  if (path.empty()) return out;
  const SourceIndex& ix = index_of(path, context_of(path));
  for (const FoldRange& f : ix.folds) out.push_back({{"startLine", f.start}, {"endLine", f.end}, {"kind", "region"}});
  return out;
}

json Server::inlay_hints(const json& params) {
  json out = json::array();
  if (!inlay_hints_) return out;
  const std::string path = path_of(params.at("textDocument").at("uri").get<std::string>());
  if (path.empty()) return out;
  Analysis* a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  const json& r = params.at("range");
  const uint32_t from = r.at("start").at("line").get<uint32_t>(), to = r.at("end").at("line").get<uint32_t>();
  // Replays the second pass if that has not been done for this analysis. Nothing is found for a
  // file when the run never got that far.
  const auto& code = a->code(fs_);
  auto f = code.find(path);
  if (f == code.end()) return out;
  for (auto it = f->second.lower_bound(from + 1); it != f->second.end() && it->first <= to + 1; ++it) {
    const uint32_t line = it->first - 1;
    if (line >= ix.lines.size()) break;
    const LineCode& c = it->second;
    std::string label;
    // A line with text words shows the address and its first word, also when it produced several;
    // other lines show how many data bytes they stored.
    if (c.words > 0) label = hex(c.address, 4) + ": " + hex(c.first_word, 5);
    else label = std::to_string(c.data_bytes) + " bytes";
    out.push_back({{"position", {{"line", line}, {"character", to_client(ix.lines[line], static_cast<uint32_t>(ix.lines[line].size()))}}},
                   {"label", label}, {"paddingLeft", true}});
  }
  return out;
}

// Works from the diagnostics the client sends along, since these say which reports the user is
// looking at. Without them there are no actions.
json Server::code_actions(const json& params) {
  json out = json::array();
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const std::string path = path_of(uri);
  if (path.empty()) return out;
  Analysis* a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  const json* ctx = params.contains("context") ? &params["context"] : nullptr;
  if (!ctx || !ctx->contains("diagnostics")) return out;
  for (const json& d : (*ctx)["diagnostics"]) {
    if (!d.is_object() || !d.contains("range")) continue;
    const uint32_t line = d["range"]["start"]["line"].get<uint32_t>();
    // The client's column becomes a byte column before it is used to find the token under the
    // report.
    const uint32_t start = line < ix.lines.size() ? from_client(ix.lines[line], d["range"]["start"]["character"].get<uint32_t>()) : 0;
    const SourceToken* t = ix.token_at(line, start);
    if (!t) continue;
    // A mnemonic of the DSP set used under the base set: switch sets above the line.
    if (t->kind == TokenKind::keyword_unknown && find_in(kDspMnemonics, kDspMnemonicCount, t->text)) {
      // An empty range at column 0 makes this an insertion: the new line goes above and the line
      // with the mnemonic moves down unchanged.
      json edit = {{"range", range(ix, line, 0, 0)}, {"newText", "        .isa dsp\n"}};
      out.push_back({{"title", "Insert .isa dsp"}, {"kind", "quickfix"}, {"diagnostics", {d}},
                     {"edit", {{"changes", {{uri, {edit}}}}}}});
      // The mnemonic is right and just the set is wrong, so no replacement names are offered for
      // it.
      continue;
    }
    // The names the report suggests (an unknown mnemonic, directive or
    // symbol): each one in place of what the report is about.
    if (!d.contains("code") || !d["code"].is_number_integer()) continue;
    const int number = d["code"].get<int>();
    const CollectedReport* report = nullptr;
    // The diagnostic lacks the suggestions, so its report is found again by number, line and file,
    // among the analyses that read this file. The report's file name is brought to normal form
    // first; the first match with suggestions is taken.
    for (auto& [main, x] : analyses_) {
      if (!x->reads(path)) continue;
      for (const CollectedReport& r : x->reports)
        if (!report && r.number == number && r.line == line + 1 && !r.file.empty() && normal_path(r.file) == path &&
            !r.suggestions.empty())
          report = &r;
    }
    if (!report) continue;
    const std::string_view text = ix.lines[line];
    uint32_t from = t->start, to = t->end;
    // The report's own range is more exact than the token when both its columns are known. They
    // count from 1 with the end just past, so columns 9 to 13 become bytes 8 to 12; the end is cut
    // to the text, and otherwise the token's range stays.
    if (report->column > 0 && report->end_column > report->column && static_cast<size_t>(report->column - 1) < text.size()) {
      from = static_cast<uint32_t>(report->column - 1);
      to = std::min<uint32_t>(static_cast<uint32_t>(report->end_column - 1), static_cast<uint32_t>(text.size()));
    }
    for (size_t i = 0; i < report->suggestions.size(); ++i) {
      std::string name = report->suggestions[i];
      // A directive is suggested with its dot; the report's range may start after it.
      if (!name.empty() && name[0] == '.' && (from >= text.size() || text[from] != '.')) name.erase(0, 1);
      json edit = {{"range", range(ix, line, from, to)}, {"newText", name}};
      // Suggestions come closest first, so the first is marked as preferred, which lets a client
      // apply it without asking.
      out.push_back({{"title", "Replace with " + report->suggestions[i]}, {"kind", "quickfix"}, {"diagnostics", {d}},
                     {"isPreferred", i == 0}, {"edit", {{"changes", {{uri, {edit}}}}}}});
    }
  }
  return out;
}

}  // namespace vorn::lsp
