// The example programs under examples/ and the examples of docs/language.md
// are real: the programs assemble without errors, and every statement, word
// and output that the language reference shows is what the assembler gives.
//
// The examples are assembled in memory under the names they have seen from
// the repository root ("examples/table.s"), because .include opens its name
// relative to the folder the assembler is started in, and the examples are
// meant to be assembled from the repository root.
#include <gtest/gtest.h>

#include "file_support.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "encode/format_check.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "lex/keywords.h"
#include "parse_support.h"
#include "run/assembler.h"

using namespace vorn;

namespace {

using namespace vorn::test_files;

const std::string kRoot = VORNASM_SOURCE_DIR;

struct Outcome {
  int status = -1;
  std::string console;
  std::map<std::string, std::string> files;
};

Outcome assemble(const std::map<std::string, std::string>& files, const std::string& main) {
  MemoryFileSystem fs;
  fs.files = files;
  OutBuf console;
  Assembler a(fs, console);
  Outcome r;
  r.status = a.run_source(main);
  r.console = console.str();
  r.files = fs.files;
  return r;
}

Outcome assemble(const std::string& source) { return assemble({{"doc.s", source}}, "doc.s"); }

// ---- the example programs ----

std::map<std::string, std::string> example_files() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kRoot + "/examples")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".s" && ext != ".inc" && ext != ".bin") continue;
    files["examples/" + entry.path().filename().string()] = read_file(entry.path().string());
  }
  return files;
}

// ---- docs/language.md ----

const std::string& language() {
  static const std::string text = read_file(kRoot + "/docs/language.md");
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The cells of the rows of every table whose header line is `header`.
std::vector<std::vector<std::string>> table_rows(const std::string& header) {
  std::vector<std::vector<std::string>> rows;
  const std::vector<std::string> lines = lines_of(language());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != header) continue;
    for (size_t j = i + 2; j < lines.size() && lines[j].rfind("| ", 0) == 0; ++j) {
      const std::string& full = lines[j];
      if (full.size() < 4 || full.compare(full.size() - 2, 2, " |") != 0) break;
      const std::string l = full.substr(2, full.size() - 4);  // without the outer "| " and " |"
      std::vector<std::string> cells;
      size_t pos = 0;
      for (;;) {
        size_t bar = l.find(" | ", pos);
        cells.push_back(trim(l.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos)));
        if (bar == std::string::npos) break;
        pos = bar + 3;
      }
      rows.push_back(cells);
    }
  }
  return rows;
}

// The texts between single backticks.
std::vector<std::string> code_spans(const std::string& cell) {
  std::vector<std::string> v;
  size_t pos = 0;
  for (;;) {
    size_t a = cell.find('`', pos);
    if (a == std::string::npos) break;
    size_t b = cell.find('`', a + 1);
    if (b == std::string::npos) break;
    v.push_back(cell.substr(a + 1, b - a - 1));
    pos = b + 1;
  }
  return v;
}

std::string code(const std::string& cell) {
  std::vector<std::string> v = code_spans(cell);
  return v.empty() ? "" : v.front();
}

std::vector<int> number_list(const std::string& cell) {
  std::vector<int> v;
  std::istringstream in(cell);
  std::string item;
  if (trim(cell) == "-") return v;  // no form: the operands are read as text
  while (std::getline(in, item, ',')) v.push_back(std::stoi(trim(item)));
  return v;
}

// The formats the format check accepts for a mnemonic or a directive.
std::vector<int> allowed_forms(const Keyword& k, bool directive) {
  std::vector<int> v;
  const FormatSet accepted = directive ? directive_formats(k.token) : instruction_formats(k.token);
  for (int i = 0; i < fmt_count; ++i)
    if (accepted & format_bit(i)) v.push_back(i);
  return v;
}

const Keyword* find_entry(const Keyword* table, int count, const std::string& name) {
  for (int i = 0; i < count; ++i)
    if (name == table[i].name) return &table[i];
  return nullptr;
}

// The word an instruction assembles to at text address 0x1000 with the DSP
// set in force, read back from the code file; -1 when it did not assemble.
long long assembled_word(const std::string& statement, std::string& why) {
  Outcome r = assemble("        .isa dsp\n        .org 0x1000\n        " + statement + "\n");
  if (r.status != 0) {
    why = r.console;
    return -1;
  }
  std::istringstream cod(r.files["doc.cod"]);
  std::string tag, count;
  cod >> tag >> count;
  if (tag != "T-00004000" || count != "04") {
    why = r.files["doc.cod"];
    return -1;
  }
  unsigned long word = 0;
  for (int i = 0; i < 4; ++i) {
    std::string byte;
    cod >> byte;
    word |= std::stoul(byte, nullptr, 16) << (8 * i);
  }
  return static_cast<long long>(word);
}

// The word that the Fields cell describes: "`0xFIXED`; name = VALUE → HI:LO; ...".
long long fields_word(const std::string& cell, std::string& why) {
  const std::string arrow = "\xE2\x86\x92";  // U+2192
  std::vector<std::string> items;
  size_t pos = 0;
  for (;;) {
    size_t semi = cell.find("; ", pos);
    items.push_back(cell.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos));
    if (semi == std::string::npos) break;
    pos = semi + 2;
  }
  unsigned long word = std::stoul(code(items[0]), nullptr, 0);
  for (size_t i = 1; i < items.size(); ++i) {
    size_t a = items[i].find(arrow);
    if (a == std::string::npos) {
      why = "no arrow in \"" + items[i] + "\"";
      return -1;
    }
    std::string left = trim(items[i].substr(0, a));
    std::string range = trim(items[i].substr(a + arrow.size()));
    unsigned long value = std::stoul(left.substr(left.rfind(' ') + 1), nullptr, 0);
    int hi, lo;
    size_t colon = range.find(':');
    if (colon == std::string::npos) {
      hi = lo = std::stoi(range);
    } else {
      hi = std::stoi(range.substr(0, colon));
      lo = std::stoi(range.substr(colon + 1));
    }
    if (hi < lo || hi > 19 || value >> (hi - lo + 1) != 0) {
      why = "\"" + items[i] + "\" does not fit its bits";
      return -1;
    }
    const unsigned long bits = value << lo;
    if (word & bits) {
      why = "\"" + items[i] + "\" overlaps an earlier field";
      return -1;
    }
    word |= bits;
  }
  return static_cast<long long>(word);
}

std::string hex(long long word) {
  if (word < 0) return "none";
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%05llX", word);
  return buf;
}

// The body of the first fenced block after the line `marker`.
std::string block_after(const std::string& marker) {
  const std::vector<std::string> lines = lines_of(language());
  size_t i = 0;
  while (i < lines.size() && lines[i] != marker) ++i;
  while (i < lines.size() && lines[i].rfind("```", 0) != 0) ++i;
  std::string body;
  for (++i; i < lines.size() && lines[i].rfind("```", 0) != 0; ++i) body += lines[i] + "\n";
  return body;
}

}  // namespace

TEST(Examples, EveryExampleProgramAssembles) {
  const std::map<std::string, std::string> files = example_files();
  int programs = 0;
  for (const auto& [name, text] : files) {
    if (name.size() < 2 || name.compare(name.size() - 2, 2, ".s") != 0) continue;
    ++programs;
    Outcome r = assemble(files, name);
    const std::string cod = name.substr(0, name.size() - 2) + ".cod";
    EXPECT_EQ(r.status, 0) << name << ":\n" << r.console;
    EXPECT_NE(r.console.find("error(s):   0\n"), std::string::npos) << name;
    ASSERT_TRUE(r.files.count(cod)) << name << ": no code file";
    EXPECT_FALSE(r.files[cod].empty()) << name << ": empty code file";
  }
  EXPECT_GE(programs, 4);
}

TEST(LanguageDoc, ReferenceExamplesEncodeAsDocumented) {
  const auto rows = table_rows("| Mnemonic | Example | Fields | Word |");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 4u);
    const std::string statement = code(row[1]);
    const long long word = std::stoll(code(row[3]), nullptr, 0);
    EXPECT_EQ(statement.substr(0, statement.find(' ')), code(row[0])) << statement;
    std::string why;
    EXPECT_EQ(hex(fields_word(row[2], why)), hex(word)) << statement << ": fields " << why;
    EXPECT_EQ(hex(assembled_word(statement, why)), hex(word)) << statement << ": assembled " << why;
  }
}

TEST(LanguageDoc, EveryMnemonicHasAReferenceExample) {
  std::set<std::string> shown;
  for (const auto& row : table_rows("| Mnemonic | Example | Fields | Word |")) shown.insert(code(row[0]));
  for (int i = 0; i < kDspMnemonicCount; ++i) EXPECT_TRUE(shown.count(kDspMnemonics[i].name)) << kDspMnemonics[i].name;
}

TEST(LanguageDoc, MnemonicIndexMatchesTheKeywordTables) {
  const auto rows = table_rows("| Mnemonic | Set | Forms | Operands |");
  std::set<std::string> seen;
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 3u);
    const std::string name = code(row[0]);
    EXPECT_TRUE(seen.insert(name).second) << name << " listed twice";
    const Keyword* k = find_entry(kDspMnemonics, kDspMnemonicCount, name);
    ASSERT_NE(k, nullptr) << name << " is no mnemonic";
    const bool dsp = find_entry(kBaseMnemonics, kBaseMnemonicCount, name) == nullptr;
    EXPECT_EQ(row[1], dsp ? "DSP" : "base") << name;
    EXPECT_EQ(number_list(row[2]), allowed_forms(*k, false)) << name;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kDspMnemonicCount));
}

TEST(LanguageDoc, DirectiveTableMatchesTheKeywordTable) {
  const auto rows = table_rows("| Directive | Forms | Operands |");
  std::set<std::string> seen;
  for (const auto& row : rows) {
    ASSERT_GE(row.size(), 2u);
    const std::string name = code(row[0]).substr(1);  // without the dot
    seen.insert(name);
    const Keyword* k = find_entry(kDirectives, kDirectiveCount, name);
    ASSERT_NE(k, nullptr) << name << " is no directive";
    EXPECT_EQ(number_list(row[1]), allowed_forms(*k, true)) << name;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kDirectiveCount));
}

// The table of expression values in the chapter on expressions: each value
// is what a .long of the expression stores.
TEST(LanguageDoc, ExpressionExamplesHaveTheirValues) {
  const auto rows = table_rows("| Expression | Value |");
  ASSERT_GT(rows.size(), 15u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    std::string expr = code(row[0]);
    for (size_t at; (at = expr.find("\\|")) != std::string::npos;) expr.erase(at, 1);  // "\|" in a table cell
    std::string shown = row[1].substr(0, row[1].find(" ("));
    if (shown.rfind("\u2212", 0) == 0) shown.replace(0, 3, "-");  // a minus sign
    const int64_t want = std::stoll(shown, nullptr, 0);
    Outcome r = assemble("        .data\n        .long " + expr + "\n");
    ASSERT_EQ(r.status, 0) << expr << "\n" << r.console;
    const std::string& cod = r.files["doc.cod"];
    ASSERT_EQ(cod.rfind("D-00000000 04  ", 0), 0u) << expr << "\n" << cod;
    uint32_t got = 0;
    for (int i = 3; i >= 0; --i) got = got << 8 | static_cast<uint32_t>(std::stoul(cod.substr(15 + 3 * i, 2), nullptr, 16));
    EXPECT_EQ(got, static_cast<uint32_t>(want)) << expr;
  }
}

TEST(LanguageDoc, OperandFormExamplesHaveTheirForm) {
  const auto rows = table_rows("| Form | Syntax | Example |");
  ASSERT_GT(rows.size(), 30u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    const int form = std::stoi(row[0]);
    for (const std::string& example : code_spans(row[2])) {
      Outcome r = assemble("        .isa dsp\n        " + example + "\n");
      EXPECT_EQ(r.status, 0) << example << ":\n" << r.console;
      const size_t blank = example.find(' ');
      const std::string field = blank == std::string::npos ? "" : example.substr(blank + 1);
      // Symbols count as 0 here, as in a first pass.
      ParsedField parsed = parse_field(field, true, MapSymbols{}, OperandRules{false, false, false, nullptr});
      EXPECT_EQ(parsed.record.format, form) << example;
      EXPECT_TRUE(parsed.errors.entries.empty()) << example;
    }
  }
}

// The syntax column of the form table is the syntax of the format list
// (parse/operand_format.h), in the notation of the manual: Rg, Rx, An, SR,
// Un, t for g, l, h, s, u, c, and s for a string (q). Every format that a
// field can have is in the table.
TEST(LanguageDoc, FormSyntaxIsTheFormatList) {
  const std::map<std::string, std::string> letter = {{"Rg", "g"}, {"Rx", "l"}, {"An", "h"}, {"SR", "s"},
                                                     {"Un", "u"}, {"t", "c"},  {"s", "q"},  {"e", "e"}};
  std::set<int> shown;
  for (const auto& row : table_rows("| Form | Syntax | Example |")) {
    const int form = std::stoi(row[0]);
    shown.insert(form);
    const std::vector<std::string> spans = code_spans(row[1]);
    const std::string written = spans.empty() ? "" : spans.front();
    // Each word of letters becomes its letter; everything else stays.
    std::string syntax;
    for (size_t i = 0; i < written.size();) {
      size_t j = i;
      while (j < written.size() && std::isalpha(static_cast<unsigned char>(written[j]))) ++j;
      if (j == i) {
        syntax += written[i++];
        continue;
      }
      const std::string w = written.substr(i, j - i);
      const auto l = letter.find(w);
      if (l == letter.end()) syntax += '?';  // a word the notation does not have
      syntax += l == letter.end() ? w : l->second;
      i = j;
    }
    ASSERT_NE(format_syntax(form), nullptr) << "form " << form;
    EXPECT_EQ(syntax, format_syntax(form)) << "form " << form << ": " << row[1];
  }
  for (int f = 0; f < fmt_count; ++f) {
    EXPECT_EQ(shown.count(f) == 1, format_syntax(f) != nullptr) << "form " << f;
  }
}

TEST(LanguageDoc, CompleteExampleIsTheAssemblersOutput) {
  const std::string source = block_after("`demo.s`:");
  const std::string log = block_after("`demo.log`, after `vornasm demo.s`:");
  const std::string cod = block_after("`demo.cod`:");
  ASSERT_FALSE(source.empty());
  Outcome r = assemble({{"demo.s", source}}, "demo.s");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.files["demo.log"], log);
  EXPECT_EQ(r.files["demo.cod"], cod);
}

// The worked examples of the macro, conditional and repetition chapters:
// each listing shown is part of the real listing, in order.
TEST(LanguageDoc, ExpansionExamplesShowTheirListing) {
  struct Example {
    const char* name;
    std::vector<std::string> args;
    const char* listing_marker;
    std::map<std::string, std::string> files = {};  // further files, as the text says
  };
  const Example examples[] = {
      {"wait.s", {"wait.s"}, "Listing of `wait.s`:"},
      {"debug.s", {"-D", "DEBUG", "debug.s"}, "Listing of `debug.s` after"},
      {"squares.s", {"squares.s"}, "Listing of `squares.s`:"},
      {"wait2.s", {"wait2.s"}, "Listing of `wait2.s`:"},
      {"lookup.s", {"lookup.s"}, "Listing of `lookup.s`:"},
      {"font.s", {"font.s"}, "Listing of `font.s`:", {{"font.bin", std::string("\x00\x7E\x81\x81\xFF\x81\x81\x00", 8)}}},
      {"variants.s", {"variants.s"}, "Listing of `variants.s`:"},
      {"layout.s", {"layout.s"}, "Listing of `layout.s`:"},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    std::string source_marker = "`";
    source_marker.append(e.name).append("`:");
    const std::string source = block_after(source_marker);
    ASSERT_FALSE(source.empty());
    // The marker line may go on ("after `vornasm -D DEBUG debug.s`:").
    const std::vector<std::string> doc = lines_of(language());
    std::string marker_line;
    for (const std::string& l : doc)
      if (l.rfind(e.listing_marker, 0) == 0) marker_line = l;
    ASSERT_FALSE(marker_line.empty());
    const std::vector<std::string> shown = lines_of(block_after(marker_line));
    ASSERT_GT(shown.size(), 3u);
    MemoryFileSystem fs;
    fs.files[e.name] = source;
    for (const auto& [name, text] : e.files) fs.files[name] = text;
    OutBuf console;
    Assembler a(fs, console);
    std::vector<const char*> argv = {"vornasm"};
    for (const std::string& w : e.args) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    ASSERT_EQ(a.main(static_cast<int>(argv.size()) - 1, argv.data()), 0) << console.str();
    std::string log_name = e.name;
    log_name.replace(log_name.size() - 1, 1, "log");  // NAME.s -> NAME.log
    const std::vector<std::string> log = lines_of(fs.files[log_name]);
    size_t at = 0;
    for (const std::string& want : shown) {
      while (at < log.size() && log[at] != want) ++at;
      ASSERT_LT(at, log.size()) << "not in the listing (in order): " << want;
    }
  }
}
