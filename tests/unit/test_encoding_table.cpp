// Assembles every row of encodings.txt through a whole run (both passes) and
// checks the word in the code file and in the listing, and the messages.
// A second test checks that the rows cover every operand format of every
// mnemonic of both instruction sets.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run/assembler.h"
#include "encode/opcode_tables.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "lex/keywords.h"

namespace vorn {
namespace {

struct EncodingCase {
  int line = 0;           // line in encodings.txt
  int format = -1;
  bool dsp = false;
  bool has_address = false;
  uint32_t address = 0;
  std::string statement;
  bool listed = true;     // false for "none"
  uint32_t word = 0;
  std::vector<int> messages;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << "line " << c.line << ": " << c.statement; }

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Parses one row; returns false with `error` set when the row is malformed.
bool parse_row(std::string text, EncodingCase& c, std::string& error) {
  if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
  size_t arrow = text.rfind("->");
  if (arrow == std::string::npos) {
    error = "no '->'";
    return false;
  }
  std::string left = text.substr(0, arrow);
  std::string right = text.substr(arrow + 2);

  // Prefixes: F<format>, dsp, @<address>; the statement is the rest.
  std::istringstream in(left);
  std::string word;
  size_t consumed = 0;
  while (in >> word) {
    if (word.size() > 1 && word[0] == 'F' && std::isdigit(static_cast<unsigned char>(word[1]))) {
      c.format = std::stoi(word.substr(1));
    } else if (word == "dsp") {
      c.dsp = true;
    } else if (word[0] == '@') {
      c.has_address = true;
      c.address = static_cast<uint32_t>(std::stoul(word.substr(1), nullptr, 0));
    } else {
      break;
    }
    consumed = static_cast<size_t>(in.tellg());
  }
  c.statement = trim(left.substr(consumed));
  if (c.format < 0 || c.statement.empty()) {
    error = "missing format or statement";
    return false;
  }

  std::istringstream r(right);
  std::string w;
  r >> w;
  if (w == "none") {
    c.listed = false;
  } else {
    size_t used = 0;
    c.word = static_cast<uint32_t>(std::stoul(w, &used, 16));
    if (used != w.size() || c.word > 0xFFFFF) {
      error = "bad word";
      return false;
    }
  }
  std::string msgs;
  if (r >> msgs) {
    if (msgs[0] != '!') {
      error = "expected !<messages>";
      return false;
    }
    std::istringstream m(msgs.substr(1));
    std::string n;
    while (std::getline(m, n, ',')) c.messages.push_back(std::stoi(n));
  }
  if (!c.listed && c.messages.empty()) {
    error = "a row without a word must name its messages";
    return false;
  }
  return true;
}

struct Table {
  std::vector<EncodingCase> rows;
  std::vector<std::string> errors;
};

const Table& table() {
  static const Table t = [] {
    Table t;
    std::ifstream in(VORNASM_SOURCE_DIR "/tests/unit/encodings.txt");
    if (!in) {
      t.errors.push_back("cannot open encodings.txt");
      return t;
    }
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      ++line;
      std::string s = trim(text);
      if (s.empty() || s[0] == '#') continue;
      EncodingCase c;
      c.line = line;
      std::string error;
      if (parse_row(s, c, error)) {
        t.rows.push_back(std::move(c));
      } else {
        t.errors.push_back("line " + std::to_string(line) + ": " + error);
      }
    }
    return t;
  }();
  return t;
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Message numbers of the report headlines ("#3 error(59) in line ..."), in order.
std::vector<int> reported(const std::string& log) {
  std::vector<int> out;
  for (const std::string& line : split_lines(log)) {
    if (line.empty() || line[0] != '#') continue;
    size_t p = line.find(" error(");
    if (p == std::string::npos) continue;
    out.push_back(std::stoi(line.substr(p + 7)));
  }
  return out;
}

std::string hex(const char* fmt, uint32_t a, uint32_t b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// The mnemonic's token, looked up in the DSP table (which holds every mnemonic).
int mnemonic_token(const std::string& statement) {
  std::string name = statement.substr(0, statement.find(' '));
  const Keyword* kw = nullptr;
  return find_keyword(kDspMnemonics, name.c_str(), kDspMnemonicCount, &kw);
}

class EncodingRowTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingRowTest, AssemblesToTheWord) {
  const EncodingCase& c = GetParam();
  SCOPED_TRACE("encodings.txt line " + std::to_string(c.line) + ": " + c.statement);

  const std::string indent(8, ' ');
  std::string source;
  if (c.dsp) source += indent + ".isa dsp\n";
  if (c.has_address) source += indent + hex(".org 0x%X\n", c.address);
  source += indent + c.statement + "\n";

  MemoryFileSystem fs;
  fs.files["t.s"] = source;
  OutBuf console;
  auto a = std::make_unique<Assembler>(fs, console);
  int status = a->run_source("t.s");

  ASSERT_TRUE(fs.files.count("t.log"));
  const std::string& log = fs.files["t.log"];
  EXPECT_EQ(reported(log), c.messages) << log;
  EXPECT_EQ(status, static_cast<int>(c.messages.size()));

  // The listing line: address, word, two blanks, the source line.
  const std::string listing =
      hex("T%04X %05X  ", c.address & 0xFFFF, c.word) + indent + c.statement;
  int listed = 0;
  for (const std::string& line : split_lines(log)) {
    if (line == listing) ++listed;
    if (!c.listed && line.size() > 13 && line[0] == 'T' && line.substr(13) == indent + c.statement) {
      ADD_FAILURE() << "listed although pass 2 must not run: " << line;
    }
  }
  if (c.listed) {
    EXPECT_EQ(listed, 1) << "expected listing line \"" << listing << "\" in\n" << log;
  }

  if (!c.messages.empty()) {
    EXPECT_FALSE(fs.files.count("t.cod")) << "no code file after an error";
    return;
  }

  // The code file: one text record with the word's four bytes, low first.
  ASSERT_TRUE(fs.files.count("t.cod"));
  std::vector<std::string> records;
  for (const std::string& line : split_lines(fs.files["t.cod"])) {
    if (line.rfind("T-", 0) == 0) records.push_back(line);
  }
  char expected[64];
  std::snprintf(expected, sizeof expected, "T-%08X 04  %02X %02X %02X %02X", c.address * 4,
                c.word & 0xFF, (c.word >> 8) & 0xFF, (c.word >> 16) & 0xFF, (c.word >> 24) & 0xFF);
  EXPECT_EQ(records, std::vector<std::string>{expected});

  // The word is an encoding of the format the row names.
  const EncodingRow* row = find_encoding(mnemonic_token(c.statement), c.format);
  ASSERT_NE(row, nullptr) << "no encoding for format " << c.format;
  EXPECT_TRUE(encoding_matches(*row, c.word))
      << hex("word %05X", c.word) << " is not format " << c.format << " of the mnemonic";
}

std::string case_name(const ::testing::TestParamInfo<EncodingCase>& info) {
  return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(EncodingsTxt, EncodingRowTest, ::testing::ValuesIn(table().rows), case_name);

TEST(EncodingTable, FileIsWellFormed) {
  EXPECT_TRUE(table().errors.empty()) << table().errors.front();
  EXPECT_GT(table().rows.size(), 206u);
}

// Every format that a mnemonic accepts has a case in the file, and no case
// names a format its mnemonic refuses; DSP-only mnemonics are assembled with dsp.
TEST(EncodingTable, CoversEveryFormatOfEveryMnemonic) {
  std::set<std::pair<int, int>> covered;
  for (const EncodingCase& c : table().rows) {
    int token = mnemonic_token(c.statement);
    ASSERT_NE(token, 0) << "line " << c.line << ": unknown mnemonic";
    covered.insert({token, c.format});
    if (dsp_only(token)) {
      EXPECT_TRUE(c.dsp) << "line " << c.line << ": needs dsp";
    }
  }
  std::set<std::pair<int, int>> allowed;
  for (int i = 0; i < kDspMnemonicCount; ++i) {
    const Keyword& k = kDspMnemonics[i];
    for (int f = 0; f < fmt_count; ++f) {
      if (instruction_formats(k.token) & format_bit(f)) allowed.insert({k.token, f});
    }
  }
  for (const auto& [token, format] : allowed) {
    EXPECT_TRUE(covered.count({token, format}))
        << "no row for " << mnemonic_name(token) << " in format " << format;
  }
  for (const auto& [token, format] : covered) {
    EXPECT_TRUE(allowed.count({token, format}))
        << "row for " << mnemonic_name(token) << " in format " << format << ", which it refuses";
  }
  EXPECT_EQ(allowed.size(), 206u);
}

}  // namespace
}  // namespace vorn
