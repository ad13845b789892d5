// Disassembly round trips through whole assemblies: a code file is
// disassembled, the result is assembled again, and the new code file must
// hold the same text and data records (and the same symbol lines).
//
//  - the whole 20-bit word space, as sixteen code files of 65536 words;
//  - every (mnemonic, format) pair with random operands (fixed seed);
//  - every example program, every error-free end-to-end case and every
//    error-free row of the encoding table.
#include <dirent.h>
#include <gtest/gtest.h>

#include "file_support.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "encode/decoder.h"
#include "encode/opcode_tables.h"
#include "lex/keywords.h"
#include "output/codefile_reader.h"
#include "output/disassembly.h"
#include "test_vorncod_support.h"

namespace vorn {
namespace {

using namespace vorn::test_files;

using test::record_lines;
using test::symbol_lines;
using test::AsmCase;
using test::files_in;
using test::read_case;

// Disassembles `cod`, assembles the result and compares the code files.
// Returns the disassembly.
std::string round_trip(const std::string& cod, const std::string& what) {
  CodeFile file;
  std::optional<CodeFileError> e = read_code_file(cod, file);
  EXPECT_FALSE(e.has_value()) << what << ": line " << e->line << ": " << e->message;
  std::string dis = disassemble(file, "prog.cod");
  test::Assembly again = test::assemble_text(dis, "dis.s");
  EXPECT_EQ(again.status, 0) << what << ": the disassembly does not assemble:\n" << again.log;
  EXPECT_TRUE(again.has_cod) << what;
  EXPECT_EQ(record_lines(again.cod), record_lines(cod)) << what << ": records differ; disassembly:\n" << dis;
  EXPECT_EQ(symbol_lines(again.cod), symbol_lines(cod)) << what << ": symbols differ; disassembly:\n" << dis;
  return dis;
}

// ---------------------------------------------------------------------------
// The whole word space: code file k holds the words k * 65536 + x for every
// x, the word with low half x at the text address that a fixed permutation
// of the addresses gives, so that branch words meet many addresses.

std::string word_space_cod(uint32_t k, std::vector<uint32_t>& words) {
  words.assign(65536, 0);
  for (uint32_t a = 0; a < 65536; ++a) words[(a * 40503u + 12345u) & 0xFFFF] = k << 16 | a;
  // Records as the code-file writer makes them: 16 bytes, four per word.
  std::string cod;
  for (uint32_t a = 0; a < 65536; a += 4) {
    cod += test::hexs("T-%08X 16 ", a * 4);
    for (uint32_t i = 0; i < 4; ++i) {
      for (int b = 0; b < 4; ++b) cod += test::hexs(" %02X", words[a + i] >> (8 * b) & 0xFF);
    }
    cod += "\n";
  }
  return cod;
}

class WordSpace : public ::testing::TestWithParam<uint32_t> {};

TEST_P(WordSpace, EveryWordThroughTheAssembler) {
  auto t0 = std::chrono::steady_clock::now();
  const uint32_t k = GetParam();
  std::vector<uint32_t> words;
  std::string cod = word_space_cod(k, words);
  std::string dis = round_trip(cod, "words " + test::hexs("%X0000", k));
  if (HasFailure()) return;
  // Each word is one line: an instruction where the decoder finds one, else
  // .long; nothing is lost or doubled.
  long lines = 0, longs = 0, expected_longs = 0;
  for (const std::string& l : test::lines_of(dis)) {
    if (l.find("; T") == std::string::npos) continue;
    ++lines;
    if (l.rfind("        .long ", 0) == 0) ++longs;
  }
  for (uint32_t a = 0; a < 65536; ++a) expected_longs += !decode_instruction(words[a], a);
  EXPECT_EQ(lines, 65536);
  EXPECT_EQ(longs, expected_longs);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("[ sweep    ] words %X0000..%XFFFF: %ld assemble back from their instruction line, %ld from .long (%.2f s)\n",
              k, k, lines - longs, longs, s);
}

INSTANTIATE_TEST_SUITE_P(Words, WordSpace, ::testing::Range(0u, 16u));

// Code files that the plain layout of the disassembly does not cover: every
// one must come back record for record, in the same order.
TEST(DisassemblyRoundTrip, UnusualCodeFiles) {
  const char* const files[] = {
      // A text region off a word boundary, one beyond word 0xFFFF, a data
      // region beyond 0xFFFF: origins cut to 16 bits and address offsets.
      "T-00000042 04  05 00 0C 00\n",
      "T-00040000 04  05 00 0C 00\n",
      "D-00010000 02  01 02\n",
      // Short records next to each other are separate regions.
      "T-00000040 08  05 00 0C 00 15 00 0C 00\nT-00000048 08  25 00 0C 00 45 00 0C 00\n",
      "D-00000010 03  01 02 03\nD-00000013 01  04\n",
      // Overlapping regions in ascending order, and out of order.
      "T-00000040 08  05 00 0C 00 15 00 0C 00\nT-00000044 04  25 00 0C 00\n",
      "T-00000400 04  25 00 0C 00\nT-00000400 04  45 00 0C 00\nT-00000200 04  05 00 0C 00\n",
      "D-00000100 01  01\nD-00000100 01  02\nD-00000080 01  03\nD-00000090 16  "
      "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\nD-000000A0 01  10\n",
      // Labels inside regions, at their ends, in gaps and beyond the code;
      // two labels at one address; a label named like a register.
      "T-00000040 08  05 00 0C 00 49 FF 0F 00\nT-00000080 04  15 00 0C 00\n"
      "S-00000010 T top\nS-00000011 T back\nS-00000012 T end1\nS-00000005 T gap\n"
      "S-00000030 T past\nS-00000010 T also\nS-00000020 T r1\n",
      "D-00000010 04  01 02 03 04\nS-00000012 D mid\nS-00000013 D cc\nS-00000014 D tail\nS-00000008 D early\n"
      "S-ffffffff C minus\nS-00000000 C zero\n",
      // Constants only.
      "S-00000010 C ten\n",
  };
  for (const char* cod : files) round_trip(cod, cod);
}

// A code file whose text region runs over word 0xFFFF into 0x10000 (which
// the assembler no longer writes) disassembles, and its disassembly is
// refused by the assembler with the text-memory overflow.
TEST(DisassemblyRoundTrip, RegionPastTheTextMemoryIsRefused) {
  CodeFile file;
  ASSERT_FALSE(read_code_file("T-0003FFF8 16  05 00 0C 00 15 00 0C 00 25 00 0C 00 45 00 0C 00\n", file));
  const std::string dis = disassemble(file, "prog.cod");
  test::Assembly again = test::assemble_text(dis, "dis.s");
  EXPECT_EQ(again.status, 1);
  EXPECT_FALSE(again.has_cod);
  EXPECT_NE(again.log.find("error(143)"), std::string::npos) << again.log;
}

// ---------------------------------------------------------------------------
// Every (mnemonic, format) pair with random operands: the source line is
// written by the test, assembled, disassembled and assembled again.

TEST(DisassemblyRoundTrip, EveryMnemonicAndFormatWithRandomOperands) {
  std::mt19937 rng(20240611);
  const uint32_t origin = 0x2000;
  std::string source = "        .isa dsp\n        .org 0x2000\n";
  std::vector<uint32_t> expected;
  std::vector<const EncodingRow*> rows;
  uint32_t address = origin;
  for (const EncodingRow& row : encoding_rows()) {
    const char* slots = test::format_slots(row.format);
    ASSERT_NE(slots, nullptr);
    std::vector<int32_t> values;
    for (int i = 0; i < row.ops.count; ++i) {
      if (row.ops.at[i].from == Operand::expr) values = test::kind_values(row.ops.at[i].kind, address);
    }
    for (int sample = 0; sample < 12; ++sample) {
      // Random operands of the slots' classes, until the encoder takes them
      // without a message.
      std::vector<int> regs;
      int32_t expr = 0;
      std::string list;
      test::Encoding e;
      int tries = 0;
      do {
        regs.clear();
        list.clear();
        for (const char* p = slots; *p; ++p) {
          if (*p == 'e') {
            expr = values[rng() % values.size()];
          } else if (*p == 'q') {
            for (int pos = 0; pos < 10; ++pos) {
              if (rng() % 2) list += row.alphabet[pos];
            }
          } else {
            std::vector<int> c = test::class_registers(*p);
            regs.push_back(c[rng() % c.size()]);
          }
        }
        e = test::encode_record(row.token, row.format, regs, expr, list, address);
      } while (e.messages != 0 && ++tries < 10000);
      ASSERT_EQ(e.messages, 0) << mnemonic_name(row.token) << " format " << int{row.format};
      source += "        " + test::source_line(mnemonic_name(row.token), row.format, regs, expr, list) + "\n";
      expected.push_back(e.word);
      rows.push_back(&row);
      ++address;
    }
  }
  test::Assembly first = test::assemble_text(source);
  ASSERT_EQ(first.status, 0) << first.log;
  // The words of the first assembly are those the records were chosen for.
  CodeFile file;
  ASSERT_FALSE(read_code_file(first.cod, file).has_value());
  std::vector<uint32_t> words;
  for (const CodeRecord& r : file.records) {
    for (size_t i = 0; i < r.bytes.size(); i += 4) words.push_back(record_word(r, i));
  }
  ASSERT_EQ(words, expected);
  for (size_t i = 0; i < words.size(); ++i) {
    std::optional<DecodedInstruction> d = decode_instruction(words[i], origin + static_cast<uint32_t>(i));
    ASSERT_TRUE(d.has_value()) << test::hexs("%05X", words[i]);
    EXPECT_EQ(d->token, rows[i]->token) << instruction_text(*d);
  }
  round_trip(first.cod, "random operands");
}

// ---------------------------------------------------------------------------
// The programs of the repository.

TEST(DisassemblyRoundTrip, Examples) {
  const std::string root = VORNASM_SOURCE_DIR;
  std::vector<std::string> sources = files_in(root + "/examples", ".s");
  ASSERT_FALSE(sources.empty());
  for (const std::string& name : sources) {
    // The examples include by paths from the repository root.
    MemoryFileSystem fs;
    for (const std::string& f : files_in(root + "/examples", "")) {
      fs.files["examples/" + f] = read_file(root + "/examples/" + f);
    }
    test::Assembly a = test::assemble(fs, "examples/" + name);
    ASSERT_EQ(a.status, 0) << name << "\n" << a.log;
    ASSERT_TRUE(a.has_cod) << name;
    round_trip(a.cod, "examples/" + name);
  }
}

TEST(DisassemblyRoundTrip, ErrorFreeEndToEndCases) {
  const std::string dir = std::string(VORNASM_SOURCE_DIR) + "/tests/asm";
  int cases = 0;
  for (const std::string& name : files_in(dir, ".t")) {
    AsmCase c = read_case(read_file(dir + "/" + name));
    if (c.status != 0 || c.files.empty() || c.options) continue;
    MemoryFileSystem fs;
    for (const auto& [file, body] : c.files) fs.files[file] = body;
    test::Assembly a = test::assemble(fs, c.files.front().first);
    ASSERT_EQ(a.status, 0) << name;
    if (!a.has_cod) continue;
    round_trip(a.cod, "tests/asm/" + name);
    ++cases;
  }
  EXPECT_GE(cases, 10);
}

TEST(DisassemblyRoundTrip, ErrorFreeEncodingRows) {
  std::ifstream in(std::string(VORNASM_SOURCE_DIR) + "/tests/unit/encodings.txt");
  ASSERT_TRUE(in);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    size_t arrow = line.rfind("->");
    if (arrow == std::string::npos) continue;
    if (line.find('!', arrow) != std::string::npos) continue;  // a row with messages
    std::istringstream left(line.substr(0, arrow));
    std::string word, statement, prefix;
    bool dsp = false;
    std::string org;
    while (left >> word) {
      if (word[0] == 'F' && word.size() > 1 && isdigit(static_cast<unsigned char>(word[1]))) continue;
      if (word == "dsp") {
        dsp = true;
        continue;
      }
      if (word[0] == '@') {
        org = word.substr(1);
        continue;
      }
      statement = word;
      break;
    }
    std::string rest;
    std::getline(left, rest);
    statement += rest;
    std::string source = dsp ? "        .isa dsp\n" : "";
    if (!org.empty()) source += "        .org " + org + "\n";
    source += "        " + statement + "\n";
    test::Assembly a = test::assemble_text(source);
    ASSERT_EQ(a.status, 0) << statement << "\n" << a.log;
    round_trip(a.cod, statement);
    ++rows;
  }
  EXPECT_GT(rows, 180);
}

}  // namespace
}  // namespace vorn
