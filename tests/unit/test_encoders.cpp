// The encoder, driven directly with operand records, and the consistency of
// the encoding rows it reads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "encode/encoders.h"
#include "encode/opcode_tables.h"
#include "reports.h"
#include "lex/keywords.h"

namespace vorn {
namespace {


// Register numbers as the operand parser stores them.
enum : int8_t {
  // Counting from 0 makes ra to rf the numbers 10 to 15, so a general register's number is also
  // its four-bit field value.
  r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, ra, rb, rc, rd, re, rf,
  // Special registers lie in 16 to 31, and the low four bits of the number go into the word: u1 is
  // 21 and gives 5. The conditions f and t have numbers above both groups.
  cc = 16, lc = 18, u0 = 20, u1 = 21, sa = 28, id = 31, f_ = 48, t_ = 49,
};

// One sample: the operands as the parser would record them, and the result expected from the
// encoder. The text is never parsed, so it must be kept in step with the other members by hand.
// The word is expected even where messages are, since a range error does not stop the encoding.
struct Line {
  const char* text;           // the statement, for failure messages
  int token;
  int format;
  std::vector<int8_t> regs;   // registers, source order
  int32_t expr = 0;           // the first expression
  // Null means the statement has no register list; an empty string is a list that names no
  // register, which is encoded with none of its bits set.
  const char* list = nullptr; // register-list string
  uint32_t address = 0;
  uint32_t word;
  // The numbers stand in the order the encoder reports them, and a number appears once for each
  // report.
  std::vector<int> messages = {};
};

// GoogleTest finds this function through the namespace of Line, so it must stay beside the type.
// Without it a failing sample would be shown as raw bytes.
void PrintTo(const Line& l, std::ostream* os) { *os << l.text; }

// messages holds the numbers for a quick comparison, errors the full entries for tests that also
// look at the text of a report.
struct Encoded {
  uint32_t word;
  std::vector<int> messages;
  std::vector<ErrorList::Entry> errors;
};

// Encodes the line; with `final_values` the range rules run too.
Encoded encode(const Line& l, bool final_values) {
  OperandRecord ops;
  ops.format = static_cast<OperandFormat>(l.format);
  ops.register_count = static_cast<int>(l.regs.size());
  for (size_t i = 0; i < l.regs.size(); ++i) ops.registers[i] = l.regs[i];
  // The count is 1 even for statements without a constant, whose expr is then 0. The encoding row
  // decides whether the expression is used at all.
  ops.expression_count = 1;
  ops.expressions[0] = l.expr;
  if (l.list) std::snprintf(ops.text, sizeof ops.text, "%s", l.list);
  ErrorList errors;
  // The address matters to relative branches: "brzr 0x0FFD" at 0x1000 stores a distance of -3,
  // while a direct address such as that of "stsh r2, 0xFC00" does not depend on it.
  const uint32_t word = encode_instruction({l.token, &ops, l.address}, final_values, &errors);
  return {word, errors.numbers(), errors.entries};
}

// The sample lines with their words, as the layouts give them.
const Line kLines[] = {
    // Registers.
    {"addt r1, r2, r3", mn_addt, 8, {r1, r2, r3}, 0, nullptr, 0, 0x1123A},
    {"addt r1, r2", mn_addt, 7, {r1, r2}, 0, nullptr, 0, 0x1122A},
    {"negt r5", mn_negt, 6, {r5}, 0, nullptr, 0, 0x4255E},
    {"move r1, r2", mn_move, 7, {r1, r2}, 0, nullptr, 0, 0x4012E},
    {"cpcf r7", mn_cpcf, 6, {r7}, 0, nullptr, 0, 0x4A70E},
    {"mtdp r7", mn_mtdp, 6, {r7}, 0, nullptr, 0, 0x5170E},
    {"mfdp r7", mn_mfdp, 6, {r7}, 0, nullptr, 0, 0x5007E},
    {"shlz r0, r0", mn_shlz, 7, {r0, r0}, 0, nullptr, 0, 0x00002},
    {"btts r1, r2", mn_btts, 7, {r1, r2}, 0, nullptr, 0, 0x51222},
    // Constants.
    {"move 5, r3", mn_move, 11, {r3}, 5, nullptr, 0, 0x8A036},
    {"move -1, r3", mn_move, 11, {r3}, -1, nullptr, 0, 0xFFE36},
    {"comp -512, r2", mn_comp, 11, {r2}, -512, nullptr, 0, 0x8042A},
    {"addh 255, r2", mn_addh, 11, {r2}, 255, nullptr, 0, 0xFFB22},
    {"addt 0, r0", mn_addt, 11, {r0}, 0, nullptr, 0, 0x80102},
    {"shlz 3, r4", mn_shlz, 11, {r4}, 3, nullptr, 0, 0x03446},
    {"shlz 0, r0", mn_shlz, 11, {r0}, 0, nullptr, 0, 0x00006},
    {"shlz 3, r4, r5", mn_shlz, 12, {r4, r5}, 3, nullptr, 0, 0x03456},
    {"ldsh 0xFC00, r2", mn_ldsh, 11, {r2}, 0xFC00, nullptr, 0, 0x00124},
    {"macsd 0x40, r1, r5", mn_macsd, 12, {r1, r5}, 0x40, nullptr, 0, 0x8121F},
    // Branches and calls at 0x1000.
    {"brzr 0x0FFD", mn_brzr, 3, {}, 0x0FFD, nullptr, 0x1000, 0xFFDD9},
    {"brzr 0x0FFD, f", mn_brzr, 4, {f_}, 0x0FFD, nullptr, 0x1000, 0xFFD59},
    {"brzr 0x1002, t", mn_brzr, 4, {t_}, 0x1002, nullptr, 0x1000, 0xC02D9},
    {"brzr 0x1002", mn_brzr, 3, {}, 0x1002, nullptr, 0x1000, 0xC0259},
    {"brzr 0x1000", mn_brzr, 3, {}, 0x1000, nullptr, 0x1000, 0xC0059},
    {"bral 0x2FFF", mn_bral, 3, {}, 0x2FFF, nullptr, 0x1000, 0xFFF71},
    {"jpsr 0x1234", mn_jpsr, 3, {}, 0x1234, nullptr, 0x1000, 0x848D1},
    {"jpsr 0", mn_jpsr, 3, {}, 0, nullptr, 0, 0x80001},
    {"jpsr", mn_jpsr, 0, {}, 0, nullptr, 0, 0xC0015},
    {"stop", mn_stop, 0, {}, 0, nullptr, 0, 0xC0045},
    // Special registers.
    {"mtsr r3, cc", mn_mtsr, 9, {r3, cc}, 0, nullptr, 0, 0x5330E},
    {"mtsr r3, id", mn_mtsr, 9, {r3, id}, 0, nullptr, 0, 0x533FE},
    {"mfsr sa, r2", mn_mfsr, 10, {sa, r2}, 0, nullptr, 0, 0x52C2E},
    {"mtsr -5, u1", mn_mtsr, 13, {u1}, -5, nullptr, 0, 0xF7E5E},
    {"mtsr 1023, lc", mn_mtsr, 13, {lc}, 1023, nullptr, 0, 0xFFE2E},
    // Loads and stores.
    {"ldbt (r9), r2", mn_ldbt, 16, {r9, r2}, 0, nullptr, 0, 0x00121},
    {"stsh r2, (r9)+", mn_stsh, 19, {r2, r9}, 0, nullptr, 0, 0xA012C},
    {"ldsh -(r8), r3", mn_ldsh, 20, {r8, r3}, 0, nullptr, 0, 0xA0834},
    {"stbt r1, (rf)*", mn_stbt, 23, {r1, rf}, 0, nullptr, 0, 0xB0718},
    {"ldsh (-2, r8), r1", mn_ldsh, 24, {r8, r1}, -2, nullptr, 0, 0x7D815},
    {"ldbt (127, r8), r1", mn_ldbt, 24, {r8, r1}, 127, nullptr, 0, 0x7E811},
    {"stsh r1, (-128, r8)", mn_stsh, 25, {r1, r8}, -128, nullptr, 0, 0x0101D},
    {"ldsh (r3, r9), r4", mn_ldsh, 26, {r3, r9, r4}, 0, nullptr, 0, 0x83144},
    {"stbt r1, (r2, r9)", mn_stbt, 27, {r1, r2, r9}, 0, nullptr, 0, 0x82118},
    {"stsh r2, 0xFC00", mn_stsh, 15, {r2}, 0xFC00, nullptr, 0, 0x0012C},
    {"ldsh (r8)+, S2345679AB", mn_ldsh, 28, {r8}, 0, "S2345679AB", 0, 0xFF0F4},
    {"ldsh -(r8), S", mn_ldsh, 30, {r8}, 0, "S", 0, 0xE0804},
    {"ldbt -(r8), 0", mn_ldbt, 30, {r8}, 0, "0", 0, 0xE0800},
    {"stbt 1CD, (r8)+", mn_stbt, 29, {r8}, 0, "1CD", 0, 0xF8008},
    {"stsh B, -(rd)", mn_stsh, 31, {rd}, 0, "B", 0, 0xC0D1C},
    {"ldsh (r8)+, (empty)", mn_ldsh, 28, {r8}, 0, "", 0, 0xC0004},
    {"ldbt (r8)+, 2 2 (twice)", mn_ldbt, 28, {r8}, 0, "22", 0, 0xC0020},
    // Multiply-accumulate through memory.
    {"macsd (r8, u1)*, r2, r5", mn_macsd, 32, {r8, u1, r2, r5}, 0, nullptr, 0, 0xC502F},
    {"msasd (r8, u0)*, r2, r4", mn_msasd, 32, {r8, u0, r2, r4}, 0, nullptr, 0, 0xC082F},
    {"macsd (r9, -2)*, r2, r4", mn_macsd, 33, {r9, r2, r4}, -2, nullptr, 0, 0x7C12F},
    {"macsd (r8, 16)*, r1, r4", mn_macsd, 33, {r8, r1, r4}, 16, nullptr, 0, 0x4001F},
    {"macsd (30, ra), r2, r7", mn_macsd, 34, {ra, r2, r7}, 30, nullptr, 0, 0x3F22F},

    // Out of range: reported, and the word keeps the bits inserted anyway.
    {"shlz 16, r4", mn_shlz, 11, {r4}, 16, nullptr, 0, 0x10446, {116}},
    {"btst 16, r4", mn_btst, 11, {r4}, 16, nullptr, 0, 0x70446, {115}},
    {"mtsr -5, cc", mn_mtsr, 13, {cc}, -5, nullptr, 0, 0xF7E0E, {132}},
    {"macsd 0x40, r1, r3", mn_macsd, 12, {r1, r3}, 0x40, nullptr, 0, 0x8321F, {131}},
    {"macsd 0x41, r1, r3", mn_macsd, 12, {r1, r3}, 0x41, nullptr, 0, 0x8321F, {129, 131}},
    {"ldbt (128, r8), r1", mn_ldbt, 24, {r8, r1}, 128, nullptr, 0, 0x01011, {127}},
    {"macsd (r8, 0)*, r1, r4", mn_macsd, 33, {r8, r1, r4}, 0, nullptr, 0, 0x4001F, {130}},
    {"macsd (r8, 3)*, r1, r4", mn_macsd, 33, {r8, r1, r4}, 3, nullptr, 0, 0x4401F, {133}},
    {"macsd (r8, 17)*, r1, r3", mn_macsd, 33, {r8, r1, r3}, 17, nullptr, 0, 0x6301F, {130, 133, 131}},
    {"macsd (31, r8), r1, r4", mn_macsd, 34, {r8, r1, r4}, 31, nullptr, 0, 0x3C01F, {111, 123}},
    {"macsd (r8, u1)*, r1, r3", mn_macsd, 32, {r8, u1, r1, r3}, 0, nullptr, 0, 0xC701F, {131}},
    {"brzr 0x1200", mn_brzr, 3, {}, 0x1200, nullptr, 0x1000, 0xE00D9, {126}},
    // Register lists: each unknown name is reported, the others still count.
    {"ldsh (r8)+, 2x3y", mn_ldsh, 28, {r8}, 0, "2x3y", 0, 0xC0064, {110, 110}},
    {"ldsh (r8)+, s", mn_ldsh, 28, {r8}, 0, "s", 0, 0xC0004, {110}},
    {"ldbt (r8)+, S", mn_ldbt, 28, {r8}, 0, "S", 0, 0xC0000, {110}},
};

// Each TEST_P below runs once for every entry of kLines, so a new sample line is checked in all
// three ways without further code.
class Encoders : public ::testing::TestWithParam<Line> {};

TEST_P(Encoders, FinalValuesGiveTheWordAndTheMessages) {
  const Line& l = GetParam();
  Encoded got = encode(l, true);
  EXPECT_EQ(got.word, l.word) << std::hex << "0x" << got.word;
  EXPECT_EQ(got.messages, l.messages);
}

// Before the values are final the word is the same; of the checks only the
// register list runs.
TEST_P(Encoders, EarlyValuesGiveTheWordAndOnlyListMessages) {
  const Line& l = GetParam();
  // Only report 110 is kept from the sample's list. "shlz 16, r4" must thus give its word 0x10446
  // with no report, while "2x3y" gives 110 twice as before. A range check on a value that may
  // still change could report an error that later disappears.
  std::vector<int> expected;
  for (int m : l.messages) {
    if (m == 110) expected.push_back(m);
  }
  Encoded got = encode(l, false);
  EXPECT_EQ(got.word, l.word);
  EXPECT_EQ(got.messages, expected);
}

// The fields of a word read back as the operands that made it.
TEST_P(Encoders, FieldsReadBackAsTheOperands) {
  const Line& l = GetParam();
  if (!l.messages.empty()) return;  // out-of-range values do not survive
  const EncodingRow* row = find_encoding(l.token, l.format);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(encoding_matches(*row, l.word));
  for (int i = 0; i < row->ops.count; ++i) {
    const FieldInsert& f = row->ops.at[i];
    // A list is text and has no single number to compare; the list bits are covered by the sample
    // words and by the test of reversed lists.
    if (f.from == Operand::list || f.from == Operand::list_reversed) continue;
    // The first register can decide how a field is read. For mtsr the same bits mean -1 with u1
    // and 1023 with lc, so the kind cannot come from the row alone. Statements without registers
    // pass 0.
    int kind = insertion_kind(*row, i, l.regs.empty() ? 0 : l.regs[0]);
    // A register operand's enum value is its index in source order. at throws if a row asks for a
    // register the sample does not have.
    int32_t value = f.from == Operand::expr ? l.expr : l.regs.at(static_cast<size_t>(f.from));
    // The address turns the distance stored in a relative branch back into its target, so the
    // value can be compared with the operand as written.
    int32_t back = field_extract(l.word, kind, l.address);
    if (kind == 29) {
      // A direct address reads back as a signed 16-bit number.
      EXPECT_EQ(static_cast<int16_t>(back), static_cast<int16_t>(value)) << "insertion " << i;
    } else {
      EXPECT_EQ(back, value) << "insertion " << i;
    }
  }
}

// Without this line the TEST_P bodies would have no samples to run on.
INSTANTIATE_TEST_SUITE_P(Samples, Encoders, ::testing::ValuesIn(kLines));

// Each unknown character gives its own report, but the text of both is the complete list, as the
// programmer wrote it. The known names 2 and 3 still set their bits, 0x20 and 0x40, in the word.
TEST(Encoders, ListErrorsNameTheWholeList) {
  Line l{"ldsh (r8)+, 2x3y", mn_ldsh, 28, {r8}, 0, "2x3y", 0, 0xC0064};
  Encoded got = encode(l, false);
  ASSERT_EQ(got.errors.size(), 2u);  // "x" and "y"
  for (const ErrorList::Entry& e : got.errors) {
    EXPECT_EQ(e.number, 110);
    EXPECT_EQ(e.text, "2x3y");
  }
}

TEST(Encoders, ReversedListsMirrorTheBits) {
  // Alphabet position i sets bit rgl_flags[9 - i] in the decrement forms.
  const char* names = "S2345679AB";
  // Entry i is the bit for names[i] in the decrement forms: S sets bit 17 and B sets bit 4. In the
  // increment forms the order runs the other way, with S at bit 4.
  const int bits[10] = {17, 16, 15, 14, 13, 12, 7, 6, 5, 4};
  uint32_t all = 0;
  for (int b : bits) all |= 1u << b;
  // Together the ten bits must fill the list field exactly, which guards the table above against a
  // wrong or repeated entry.
  EXPECT_EQ(all, kRegListMask);
  for (int i = 0; i < 10; ++i) {
    // A list of one name and its closing zero, so that each bit is tested alone. The word given in
    // the two lines below is 0 because this test compares with a computed value instead.
    char list[2] = {names[i], 0};
    Line l{"ldsh -(r8), x", mn_ldsh, 30, {r8}, 0, list, 0, 0};
    EXPECT_EQ(encode(l, true).word, 0xC0804u | 1u << bits[i]) << names[i];
    Line s{"stsh x, -(r8)", mn_stsh, 31, {r8}, 0, list, 0, 0};
    EXPECT_EQ(encode(s, true).word, 0xC080Cu | 1u << bits[i]) << names[i];
  }
}

TEST(Encoders, MtsrConstantIsSignedOnlyForUpdateRegisters) {
  // -1 fits the signed field of u0..u3 and no unsigned one.
  for (int8_t sr = 16; sr <= 31; ++sr) {
    Line l{"mtsr -1, sr", mn_mtsr, 13, {sr}, -1, nullptr, 0, 0};
    std::vector<int> expected;
    // The signed registers are u0 to u0 + 3, the numbers 20 to 23; for the other twelve -1 is out
    // of range and gives 132.
    if (sr < u0 || sr > u0 + 3) expected.push_back(132);
    Encoded got = encode(l, true);
    EXPECT_EQ(got.messages, expected) << "register " << int{sr};
    // The constant's bits are the same for every register, and only the register field changes:
    // number 21 gives 5 in bits 4 to 7 and the word 0xFFE5E.
    EXPECT_EQ(got.word, 0xFFE0Eu | static_cast<uint32_t>(sr & 15) << 4) << "register " << int{sr};
  }
}

// The encoder answers an unsupported format with 0 and no report, so its caller cannot learn of
// the mistake from the error list. instruction_formats tells beforehand which formats a mnemonic
// takes.
TEST(Encoders, AFormatTheMnemonicLacksGivesNoWord) {
  Line l{"move r1, r2, r3", mn_move, 8, {r1, r2, r3}, 0, nullptr, 0, 0};
  Encoded got = encode(l, true);
  EXPECT_EQ(got.word, 0u);
  EXPECT_TRUE(got.messages.empty());
}

// ---- The encoding rows ----

// Registers and expressions each format records (the operand grammar).
struct FormatShape {
  // A count of -1 marks a format that no encoding row may have.
  int regs;
  bool expr;
};
// This table is written out by hand instead of being taken from the rows, so that it can check
// them. A new operand format needs an entry here before a row may use it. The list text of formats
// 28 to 31 is not counted, only their one address register.
FormatShape shape(int format) {
  switch (format) {
    case 0: return {0, false};
    case 3: return {0, true};
    case 4: return {1, true};
    case 6: return {1, false};
    case 7: case 9: case 10: return {2, false};
    case 8: return {3, false};
    case 11: case 13: case 15: return {1, true};
    case 12: case 24: case 25: return {2, true};
    case 26: case 27: return {3, false};
    case 28: case 29: case 30: case 31: return {1, false};
    case 32: return {4, false};
    case 33: case 34: return {3, true};
    default: return (format >= 16 && format <= 23) ? FormatShape{2, false} : FormatShape{-1, false};
  }
}

TEST(EncodingRows, UseOnlyTheOperandsTheirFormatRecords) {
  for (const EncodingRow& row : encoding_rows()) {
    SCOPED_TRACE(std::string(mnemonic_name(row.token)) + " format " + std::to_string(row.format));
    FormatShape s = shape(row.format);
    // A format without a shape ends the test here, since the comparisons below would mean nothing
    // for it.
    ASSERT_GE(s.regs, 0);
    bool lists = row.format >= kFirstListFormat && row.format <= kLastListFormat;
    bool used_expr = false, used_list = false;
    for (int i = 0; i < row.ops.count; ++i) {
      const FieldInsert& f = row.ops.at[i];
      if (f.from == Operand::expr) {
        used_expr = true;
      } else if (f.from == Operand::list || f.from == Operand::list_reversed) {
        used_list = true;
        // Formats 30 and 31, the decrement forms, must take the mirrored list, and 28 and 29 the
        // plain one.
        EXPECT_EQ(f.from == Operand::list_reversed, row.format >= 30);
      } else {
        // Register indexes start at 0, so a format with two registers allows 0 and 1.
        EXPECT_LT(static_cast<int>(f.from), s.regs);
      }
    }
    // The comparison works both ways: a row may not use an expression its format lacks, nor drop
    // one that the programmer wrote. The same holds for lists, which also need an alphabet to look
    // the names up in.
    EXPECT_EQ(used_expr, s.expr);
    EXPECT_EQ(used_list, lists);
    EXPECT_EQ(row.alphabet != nullptr, lists);
  }
}

TEST(EncodingRows, FixedBitsStayOutOfTheFields) {
  for (const EncodingRow& row : encoding_rows()) {
    // A bit of the row's word inside an operand field would mix with the value put there, and some
    // operands would then read back wrong.
    EXPECT_EQ(row.word & ~fixed_mask(row), 0u)
        << mnemonic_name(row.token) << " format " << int{row.format} << std::hex << " word 0x" << row.word;
  }
}

// A decoder can always tell the mnemonic: no word matches rows of two
// different mnemonics.
TEST(EncodingRows, NoWordBelongsToTwoMnemonics) {
  auto rows = encoding_rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      const EncodingRow& a = rows[i];
      const EncodingRow& b = rows[j];
      // Rows of one mnemonic are not compared, as an overlap between them would not make the
      // mnemonic doubtful.
      if (a.token == b.token) continue;
      // Only bits fixed in both rows can tell them apart. If one row fixes bits 0 to 3 and the
      // other bits 2 to 5, they must differ in bit 2 or 3; otherwise a word could carry both
      // patterns and match both rows.
      uint32_t both = fixed_mask(a) & fixed_mask(b);
      EXPECT_NE((a.word ^ b.word) & both, 0u)
          << mnemonic_name(a.token) << " format " << int{a.format} << " and " << mnemonic_name(b.token)
          << " format " << int{b.format};
    }
  }
}

TEST(EncodingRows, LookupFindsEachRowAndNothingElse) {
  // The address is compared, not the contents, so a second row with the same mnemonic and format
  // would fail here.
  for (const EncodingRow& row : encoding_rows()) {
    EXPECT_EQ(find_encoding(row.token, row.format), &row);
  }
  // The misses cover a format the mnemonic lacks, the format just past the last, two tokens
  // without a row and a negative format. All must give null.
  EXPECT_EQ(find_encoding(mn_move, 8), nullptr);
  EXPECT_EQ(find_encoding(mn_addt, fmt_count), nullptr);
  EXPECT_EQ(find_encoding(399, 0), nullptr);
  EXPECT_EQ(find_encoding(513, 0), nullptr);
  EXPECT_EQ(find_encoding(mn_jump, -1), nullptr);
}

// The keyword tables and the rows name the same mnemonics: every mnemonic
// has a row (a mnemonic without one would be refused in every format), and
// every row belongs to a mnemonic of the tables (a row of no keyword could
// never be assembled). The formats a mnemonic accepts are its rows' formats.
TEST(EncodingRows, NameTheMnemonicsOfTheKeywordTables) {
  std::set<int> mnemonics;
  for (int i = 0; i < kDspMnemonicCount; ++i) {
    const Keyword& k = kDspMnemonics[i];
    mnemonics.insert(k.token);
    EXPECT_NE(instruction_formats(k.token), 0u) << k.name;
    // The lookup and the format mask are two ways to ask the same question, and they must agree
    // for every format, both on yes and on no.
    for (int f = 0; f < fmt_count; ++f) {
      EXPECT_EQ(find_encoding(k.token, f) != nullptr, (instruction_formats(k.token) & format_bit(f)) != 0)
          << k.name << " format " << f;
    }
  }
  // The loop above goes from keywords to rows; this one goes back, so that neither side can have
  // an entry the other lacks.
  for (const EncodingRow& row : encoding_rows()) {
    EXPECT_TRUE(mnemonics.count(row.token)) << "row of token " << row.token << ", which no keyword has";
  }
  EXPECT_EQ(instruction_formats(mn_move + 1000), 0u);
  EXPECT_EQ(instruction_formats(tok_org), 0u);
}

TEST(EncodingRows, NamesComeFromTheKeywordTables) {
  EXPECT_STREQ(mnemonic_name(mn_addt), "addt");
  EXPECT_STREQ(mnemonic_name(mn_macsd), "macsd");
  EXPECT_EQ(mnemonic_name(437), nullptr);
  EXPECT_FALSE(dsp_only(mn_addt));
  EXPECT_TRUE(dsp_only(mn_clubd));
  EXPECT_FALSE(dsp_only(437));
  for (const EncodingRow& row : encoding_rows()) {
    const char* name = mnemonic_name(row.token);
    ASSERT_NE(name, nullptr) << row.token;
    const Keyword* kw = nullptr;
    // Looking up the row's name must lead back to the row's own token, which would fail if two
    // keywords shared a name.
    EXPECT_EQ(find_keyword(kDspMnemonics, name, kDspMnemonicCount, &kw), row.token);
    // The tokens of mnemonics that only the DSP set has are numbered from mn_mlnsd upwards, so a
    // new one has to be placed after it and a common one before it.
    EXPECT_EQ(dsp_only(row.token), row.token >= mn_mlnsd) << name;
  }
}

}  // namespace
}  // namespace vorn
