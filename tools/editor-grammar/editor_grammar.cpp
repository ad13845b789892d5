// vornasm-editor-grammar: writes the editor support files from the
// assembler's own keyword tables, so that the highlighting can never name a
// mnemonic, register or directive the assembler does not know, nor miss one.
//
//   vornasm-editor-grammar --out DIR     write DIR/vorn.tmLanguage.json and
//                                        DIR/vorn-keywords.json
//   vornasm-editor-grammar --check DIR   exit 1 if either file in DIR differs
//                                        from what --out would write
//
// vorn.tmLanguage.json is a TextMate grammar (scope source.vorn);
// vorn-keywords.json lists the same keywords as plain names, for tools that
// want them (and for the grammar tests, which check the grammar against it).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lex/keywords.h"

namespace {

// ---- a minimal JSON document: objects keep their keys in insertion order,
// so the output is the same on every run ----

struct Json {
  // The kind decides which of the members below the writer reads. A default-built value is an
  // empty string, which is why str() sets no kind while array() and object() do.
  enum Kind { kString, kArray, kObject } kind = kString;
  std::string text;                                  // kString
  std::vector<Json> items;                           // kArray
  // kObject: keys[i] names values[i] (two vectors: a pair would need Json
  // complete here)
  std::vector<std::string> keys;
  // set() pushes to keys and values together, so the two stay the same length and write_json can
  // index both with one counter.
  std::vector<Json> values;

  static Json str(std::string s) {
    Json j;
    j.text = std::move(s);
    return j;
  }
  static Json array() {
    Json j;
    j.kind = kArray;
    return j;
  }
  static Json object() {
    Json j;
    j.kind = kObject;
    return j;
  }
  // The kind is not checked: items added to a string or an object would be stored and then ignored
  // by write_json. The returned reference allows chaining on a temporary, but it lives no longer
  // than that temporary, so keep the result by value.
  Json& add(Json item) {
    items.push_back(std::move(item));
    return *this;
  }
  // Appends without looking for an existing key, so setting a key twice writes it twice. The order
  // of the calls is the order in the output.
  Json& set(std::string key, Json value) {
    keys.push_back(std::move(key));
    values.push_back(std::move(value));
    return *this;
  }
  // Json has no conversion from text, so these two overloads wrap it with str() and pass it to the
  // overload above. They let string literals and std::string values be set directly.
  Json& set(std::string key, const char* value) { return set(std::move(key), str(value)); }
  Json& set(std::string key, const std::string& value) { return set(std::move(key), str(value)); }
};

// Appends s as a quoted JSON string. Bytes from 0x80 up are copied unchanged, so UTF-8 text passes
// through as it is.
void write_string(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there,
        // compare below 0x20 and be escaped by mistake.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Two blanks of indentation per level. A short array of strings and an
// object of one string stay on one line; keyword lists take a line per name,
// so that they diff line by line.
void write_json(std::string& out, const Json& j, int depth) {
  // Members are indented one level deeper than the closing bracket: at depth 1 they get four
  // blanks and the bracket two. The opening bracket gets no padding, because the caller has
  // already written the key or the indentation before it.
  const std::string pad(2 * (depth + 1), ' ');
  const std::string end_pad(2 * depth, ' ');
  switch (j.kind) {
    case Json::kString:
      write_string(out, j.text);
      return;
    case Json::kArray:
      if (j.items.empty()) {
        out += "[]";
        return;
      }
      // Both conditions are needed: a short array that holds an object still goes over several
      // lines. The two file types are written as ["s", "inc"], while five names would take a line
      // each.
      if (j.items.size() <= 4 && std::all_of(j.items.begin(), j.items.end(),
                                             [](const Json& i) { return i.kind == Json::kString; })) {
        out += '[';
        for (size_t i = 0; i < j.items.size(); ++i) {
          if (i) out += ", ";
          write_json(out, j.items[i], depth + 1);
        }
        out += ']';
        return;
      }
      out += "[\n";
      for (size_t i = 0; i < j.items.size(); ++i) {
        out += pad;
        write_json(out, j.items[i], depth + 1);
        // JSON allows no comma after the last element, so that one gets a bare line break.
        out += i + 1 < j.items.size() ? ",\n" : "\n";
      }
      out += end_pad + "]";
      return;
    case Json::kObject:
      if (j.keys.empty()) {
        out += "{}";
        return;
      }
      // Keeps the many small rules compact, for example {"include": "#comment"}. An object whose
      // one value is an array or an object takes the long form below.
      if (j.keys.size() == 1 && j.values[0].kind == Json::kString) {
        out += "{";
        write_string(out, j.keys[0]);
        out += ": ";
        write_string(out, j.values[0].text);
        out += "}";
        return;
      }
      out += "{\n";
      for (size_t i = 0; i < j.keys.size(); ++i) {
        out += pad;
        write_string(out, j.keys[i]);
        out += ": ";
        write_json(out, j.values[i], depth + 1);
        out += i + 1 < j.keys.size() ? ",\n" : "\n";
      }
      out += end_pad + "}";
      return;
  }
}

// Starts at depth 0 and ends the text with a line break. Both --out and --check work on this exact
// text, so any change to the layout makes existing files count as different.
std::string to_text(const Json& j) {
  std::string out;
  write_json(out, j, 0);
  out += '\n';
  return out;
}

Json string_array(const std::vector<std::string>& names) {
  Json a = Json::array();
  for (const std::string& n : names) a.add(Json::str(n));
  return a;
}

// ---- the keyword sets ----

std::vector<std::string> names_of(const vorn::Keyword* table, int count) {
  std::vector<std::string> out;
  // The table is bounded by its count, not by an end marker, so the count passed in must belong to
  // the same table.
  for (int i = 0; i < count; ++i) out.emplace_back(table[i].name);
  return out;
}

// The names of `all` that are not in `base`, in the order of `all`.
std::vector<std::string> minus(const std::vector<std::string>& all, const std::vector<std::string>& base) {
  // The set serves the lookups alone. The result is built by walking `all`, which keeps its order
  // and any repeated names.
  const std::set<std::string> b(base.begin(), base.end());
  std::vector<std::string> out;
  for (const std::string& n : all)
    if (!b.count(n)) out.push_back(n);
  return out;
}

// The base and dsp lists of a pair share no name, because collect() takes the base names out of
// the DSP tables.
struct Keywords {
  std::vector<std::string> mnemonics_base, mnemonics_dsp;  // dsp: the DSP set's own
  std::vector<std::string> registers_base, registers_dsp;
  std::vector<std::string> directives;
};

Keywords collect() {
  Keywords k;
  k.mnemonics_base = names_of(vorn::kBaseMnemonics, vorn::kBaseMnemonicCount);
  // The base list must be filled first, since it is what gets subtracted. A name found in both
  // tables therefore stays in the base list and gets the base scope in the grammar.
  k.mnemonics_dsp = minus(names_of(vorn::kDspMnemonics, vorn::kDspMnemonicCount), k.mnemonics_base);
  k.registers_base = names_of(vorn::kBaseRegisters, vorn::kBaseRegisterCount);
  k.registers_dsp = minus(names_of(vorn::kDspRegisters, vorn::kDspRegisterCount), k.registers_base);
  k.directives = names_of(vorn::kDirectives, vorn::kDirectiveCount);
  return k;
}

// ---- regular expressions (Oniguruma syntax, as TextMate grammars use) ----

// Characters that continue a name: a keyword must not touch one on either
// side to be a whole word.
const std::string kWord = "A-Za-z0-9_";
// Built from kWord during start-up, so it has to stay below kWord in this file: constants of one
// source file are initialized in the order they are written. Both guards have zero width, so the
// neighbouring character is tested but not made part of the match.
const std::string kNotAfterWord = "(?<![" + kWord + "])";
const std::string kNotBeforeWord = "(?![" + kWord + "])";
// A macro parameter reference: \@ (the expansion counter) or \NAME.
const std::string kParam = "\\\\(?:@|[A-Za-z_][A-Za-z0-9_]*)";

// A case-insensitive alternation of the names, longest first so that no
// name is cut short by a shorter one with the same beginning.
std::string alternation(std::vector<std::string> names) {
  // Sorts its own copy, so the caller's list keeps the table order that the keyword file is
  // written in.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Names of equal length are ordered by their characters, which makes the result independent of
    // the table order. The names b, ab, abc give (?i:abc|ab|b).
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  // The group limits both the case flag and the alternatives, so text added before or after
  // applies to every name. An empty list would give a group that matches the empty string.
  std::string re = "(?i:";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) re += '|';
    re += names[i];  // keyword names are letters and digits only
  }
  return re + ")";
}

// With the single name r1 this matches in "(r1)" but not in "r1x" or "xr1".
std::string whole_word(const std::vector<std::string>& names) {
  return kNotAfterWord + alternation(names) + kNotBeforeWord;
}

// The # points into the grammar's own repository, so the name must be a key that grammar() sets
// there. Nothing here checks it: a misspelled name is written out as it is.
Json include(const std::string& name) { return Json::object().set("include", "#" + name); }

Json match(const std::string& re, const std::string& scope) {
  return Json::object().set("match", re).set("name", scope);
}

Json scoped(const std::string& scope) { return Json::object().set("name", scope); }

// Adds the patterns to the rule it was given and returns it, so a capture can have a scope and
// inner rules at once. Pass Json::object() for inner rules without a scope. The rule must not have
// patterns yet, as set() would add a second key.
Json with_patterns(Json rule, std::initializer_list<const char*> includes) {
  Json p = Json::array();
  for (const char* i : includes) p.add(include(i));
  return rule.set("patterns", std::move(p));
}

Json grammar(const Keywords& k) {
  Json repo = Json::object();

  // Column 1 decides what a line is.
  const std::string label_part = "(?:[A-Za-z_]|" + kParam + ")(?:[A-Za-z0-9_]|" + kParam + ")*";
  // The groups inside label_part and kParam do not capture, which keeps the numbers 1 to 4 valid.
  // For "foo: nop ; x" they hold "foo", ":", "nop " and "; x". When only a comment follows the
  // colon, group 3 stays unset and group 4 takes the comment.
  repo.set("global-label",
           Json::object()
               .set("comment", "name: in column 1; anything but a comment after it is an error (140)")
               .set("match", "^(" + label_part + ")(:)[ \\t\\r]*([^ \\t\\r;][^;]*)?(.*)$")
               .set("captures",
                    Json::object()
                        .set("1", with_patterns(scoped("entity.name.function.label.vorn"), {"parameter"}))
                        .set("2", scoped("punctuation.separator.label.vorn"))
                        .set("3", scoped("invalid.illegal.statement.vorn"))
                        .set("4", with_patterns(Json::object(), {"comment"}))));
  // Consumes just the digit and the colon, so the rest of the line is left to the other rules.
  // "12:" does not match, because the colon must be the second character.
  repo.set("local-label", Json::object()
                              .set("comment", "a digit and a colon in column 1; a statement may follow")
                              .set("match", "^([0-9])(:)")
                              .set("captures", Json::object()
                                                   .set("1", scoped("entity.name.function.label.local.vorn"))
                                                   .set("2", scoped("punctuation.separator.label.vorn"))));
  // The lookahead also lists the name characters. Without them "foo:" would match after all, by
  // backing up to "fo". The backslash is there for labels that go on with a macro parameter, which
  // the global-label rule handles.
  repo.set("label-without-colon",
           Json::object()
               .set("comment", "a name in column 1 without its colon (an instruction needs indenting)")
               .set("match", "^[A-Za-z_][A-Za-z0-9_]*(?![A-Za-z0-9_:\\\\])")
               .set("name", "invalid.illegal.label.vorn"));

  repo.set("comment", match(";.*$", "comment.line.semicolon.vorn"));

  // A begin/end pair, because the number of parameters is open. In ".macro m a, b=4" the begin
  // match takes the directive and m, then the inner rule takes a, and later b with its default 4.
  // A default runs to the next comma or semicolon. The end pattern looks at the semicolon without
  // consuming it, so the comment rule can still start there.
  repo.set(
      "macro-definition",
      Json::object()
          .set("comment", ".macro NAME PARAM[=DEFAULT], ...")
          .set("begin", "((\\.)[ \\t]*(?i:macro))" + kNotBeforeWord + "(?:[ \\t]+([A-Za-z_][A-Za-z0-9_]*))?")
          .set("beginCaptures", Json::object()
                                    .set("1", scoped("keyword.control.directive.vorn"))
                                    .set("2", scoped("punctuation.definition.directive.vorn"))
                                    .set("3", scoped("entity.name.function.macro.vorn")))
          .set("end", "(?=;)|$")
          .set("patterns",
               Json::array()
                   .add(Json::object()
                            .set("match", "([A-Za-z_][A-Za-z0-9_]*)(?:[ \\t]*(=)([^,;]*))?")
                            .set("captures", Json::object()
                                                 .set("1", scoped("variable.parameter.macro.vorn"))
                                                 .set("2", scoped("keyword.operator.assignment.vorn"))
                                                 .set("3", with_patterns(Json::object(), {"operand"}))))
                   .add(include("punctuation"))));

  // One match is enough here: it stops after the parameter name, and the values behind it are
  // coloured by the ordinary top-level rules.
  repo.set(
      "irp-definition",
      Json::object()
          .set("comment", ".irp PARAM, VALUE, ...: PARAM is a parameter of the body")
          .set("match", "((\\.)[ \\t]*(?i:irp))" + kNotBeforeWord + "(?:[ \\t]+([A-Za-z_][A-Za-z0-9_]*))?")
          .set("captures", Json::object()
                               .set("1", scoped("keyword.control.directive.vorn"))
                               .set("2", scoped("punctuation.definition.directive.vorn"))
                               .set("3", scoped("variable.parameter.macro.vorn"))));

  const std::vector<std::string>& directives = k.directives;
  // The guard after the name stops a directive from matching as the beginning of a longer word.
  // The dot gets its own scope inside that of the whole match.
  repo.set("directive",
           Json::object()
               .set("comment", "a dot, optional blanks, the directive name")
               .set("match", "(\\.)[ \\t]*" + alternation(directives) + kNotBeforeWord)
               .set("name", "keyword.control.directive.vorn")
               .set("captures", Json::object().set("1", scoped("punctuation.definition.directive.vorn"))));

  // The order of the inner rules matters. \n and \0 come before the parameter rule, so "\name"
  // reads as the escape \n followed by "ame". A backslash before the closing quote is matched
  // alone, which leaves the quote to end the string. The last rule marks what the others did not
  // take. An unclosed string ends with its line.
  repo.set("string", Json::object()
                         .set("comment", "no escape ends a string early: \\\" is a backslash, then the end")
                         .set("begin", "\"")
                         .set("end", "\"|$")
                         .set("name", "string.quoted.double.vorn")
                         .set("patterns", Json::array()
                                              .add(match("\\\\[n0]", "constant.character.escape.vorn"))
                                              .add(match("\\\\(?=\"|$)", "constant.character.escape.vorn"))
                                              .add(include("parameter"))
                                              .add(match("\\\\.", "invalid.illegal.escape.vorn"))));
  // Accepts one plain character or a backslash with one character after it. Group 2 is set in the
  // second case only, so just the escape gets the escape scope.
  repo.set("character",
           Json::object()
               .set("match", "(')(?:(\\\\.)|[^\\\\])(')")
               .set("name", "constant.character.vorn")
               .set("captures", Json::object()
                                    .set("1", scoped("punctuation.definition.character.begin.vorn"))
                                    .set("2", scoped("constant.character.escape.vorn"))
                                    .set("3", scoped("punctuation.definition.character.end.vorn"))));
  // Hexadecimal and binary come before the local label rule, which would otherwise take the "0b"
  // of "0b101" as a reference. Decimal comes last, or "1f" would be split after the 1. Since the
  // digits after the prefix are optional, a bare "0b" counts as binary.
  repo.set("number",
           Json::object().set("patterns",
                              Json::array()
                                  .add(match(kNotAfterWord + "0x[0-9A-Fa-f]*", "constant.numeric.hex.vorn"))
                                  .add(match(kNotAfterWord + "0b[01]*", "constant.numeric.binary.vorn"))
                                  .add(Json::object()
                                           .set("comment", "1f: the next local label 1, 1b: the one before")
                                           .set("match", kNotAfterWord + "[0-9]+[fb]")
                                           .set("name", "variable.other.label.local.vorn"))
                                  .add(match(kNotAfterWord + "[0-9]+", "constant.numeric.decimal.vorn"))));
  repo.set("parameter", match(kParam, "variable.parameter.macro.vorn"));
  // The two lists have no name in common, so the order of these two patterns does not decide the
  // scope.
  repo.set("mnemonic",
           Json::object().set(
               "patterns", Json::array()
                               .add(match(whole_word(k.mnemonics_base), "keyword.other.mnemonic.vorn"))
                               .add(match(whole_word(k.mnemonics_dsp), "keyword.other.mnemonic.dsp.vorn"))));
  repo.set(
      "register",
      Json::object().set(
          "patterns", Json::array()
                          .add(match(whole_word(k.registers_base), "variable.language.register.vorn"))
                          .add(match(whole_word(k.registers_dsp), "variable.language.register.dsp.vorn"))));
  // The two-character operators stand before the single characters; otherwise "<<" would be
  // matched as two separate "<".
  repo.set("operator", match("<<|>>|<=|>=|==|!=|&&|\\|\\||[-+*/%&|^~<>!]", "keyword.operator.vorn"));
  repo.set("punctuation", match(",", "punctuation.separator.comma.vorn"));
  // Used for the default values in a macro definition. It leaves out labels, directives and
  // mnemonics, which therefore get no colour inside a default.
  repo.set("operand", with_patterns(Json::object(), {"comment", "string", "character", "number", "parameter",
                                                     "register", "operator", "punctuation"}));

  Json top = Json::object();
  top.set("name", "Vorn assembly");
  top.set("scopeName", "source.vorn");
  top.set("comment",
          "Written by tools/editor-grammar from the assembler's keyword tables; regenerate with "
          "cmake --build build --target editor-grammar instead of editing.");
  top.set("fileTypes", Json::array().add(Json::str("s")).add(Json::str("inc")));
  // The line-start rules first (they are anchored at column 1), then the
  // rules of a statement.
  Json patterns = Json::array();
  // When two rules match at the same position, the earlier one wins. That is why the macro and irp
  // definitions stand before the general directive rule, which starts at the same dot. A new
  // repository rule has no effect until it is listed here or included by another rule.
  for (const char* r : {"global-label", "local-label", "label-without-colon", "comment", "macro-definition",
                        "irp-definition", "directive", "string", "character", "number", "parameter",
                        "mnemonic", "register", "operator", "punctuation"})
    patterns.add(include(r));
  top.set("patterns", std::move(patterns));
  top.set("repository", std::move(repo));
  return top;
}

Json keyword_lists(const Keywords& k) {
  return Json::object()
      .set("comment", "Written by tools/editor-grammar from the assembler's keyword tables.")
      .set("mnemonics", Json::object()
                            .set("base", string_array(k.mnemonics_base))
                            .set("dsp", string_array(k.mnemonics_dsp)))
      .set("registers", Json::object()
                            .set("base", string_array(k.registers_base))
                            .set("dsp", string_array(k.registers_dsp)))
      .set("directives", string_array(k.directives));
}

// ---- files ----

bool read_file(const std::string& path, std::string& text) {
  // Binary mode keeps the bytes as they are, so a file whose line ends were converted is reported
  // as different.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  // An empty file gives an empty text and still counts as read, so main() reports it as different
  // rather than unreadable.
  text = s.str();
  return static_cast<bool>(in) || in.eof();
}

// Writes through a temporary file beside `path`, so that an editor never
// reads half a grammar.
bool write_file(const std::string& path, const std::string& text) {
  // The temporary file lies in the same folder so that the rename stays within one file system. A
  // leftover from an earlier run is truncated and reused.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    // Closing flushes the buffer, so a failure such as a full disk may show up only now. The
    // stream has to be tested after this call and before the rename, or a cut-off file could
    // replace the good one.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Status 2 marks a wrong command line and so differs from the 1 that main() returns for a failed
// write or check.
int usage() {
  std::fputs("usage: vornasm-editor-grammar --out DIR | --check DIR\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  if (mode != "--out" && mode != "--check") return usage();

  const Keywords k = collect();
  // Both texts are complete before the first file is touched. The folder must already exist,
  // because opening a file for writing does not create it.
  const std::pair<std::string, std::string> files[] = {
      {dir + "/vorn.tmLanguage.json", to_text(grammar(k))},
      {dir + "/vorn-keywords.json", to_text(keyword_lists(k))},
  };
  // A failure sets the status but does not leave the loop, so one run handles both files and
  // reports each problem.
  int status = 0;
  for (const auto& [path, text] : files) {
    if (mode == "--out") {
      if (!write_file(path, text)) {
        std::fprintf(stderr, "vornasm-editor-grammar: cannot write %s\n", path.c_str());
        status = 1;
      }
      continue;
    }
    std::string now;
    if (!read_file(path, now)) {
      std::fprintf(stderr, "vornasm-editor-grammar: cannot read %s\n", path.c_str());
      status = 1;
    } else if (now != text) {
      std::fprintf(stderr,
                   "vornasm-editor-grammar: %s differs from the keyword tables; "
                   "regenerate it with: cmake --build build --target editor-grammar\n",
                   path.c_str());
      status = 1;
    }
  }
  return status;
}
