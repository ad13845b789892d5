// Keyword tables, the formats the format check accepts for each keyword,
// and find_keyword. The expected tables below are written out independently
// of the tables in the source, from the instruction-set reference: name,
// token, group and the accepted operand formats. (The order, the counts and
// the DSP tables holding the base rows are checked by the build itself.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "lex/charclass.h"
#include "encode/decoder.h"
#include "encode/encoders.h"
#include "encode/format_check.h"
#include "encode/opcode_tables.h"
#include "lex/keywords.h"
#include "lex/scanner.h"
#include "parse_support.h"

namespace vorn {
namespace {

// One expected row. The tables are compared position by position, so the row's place in its vector
// matters as much as its contents.
struct Row {
  std::string name;
  int token;
  // Compared with the group field of the keyword entry.
  int cls;
  // In ascending order, because accepted_formats collects by counting up and the two vectors are
  // compared whole. It is empty where no format gets the verdict accepted, and for registers.
  std::vector<int> formats;
};

// Kept in ascending order of name, since row i here is held against entry i of kBaseMnemonics. A
// new mnemonic has to go in at its sorted place, or the rows after it are reported as different
// too.
const std::vector<Row> kWantBaseMnemonics = {
    {"absl", 473, 3, {6, 7}},
    {"adcf", 462, 3, {6, 7}},
    {"addc", 463, 3, {7, 8}},
    {"addh", 464, 3, {11}},
    {"addt", 461, 3, {7, 8, 11}},
    {"andb", 458, 3, {7, 8, 11}},
    {"bral", 432, 2, {3}},
    {"brcr", 419, 2, {3, 4}},
    {"brge", 421, 2, {3, 4}},
    {"brgt", 429, 2, {3, 4}},
    {"brhi", 431, 2, {3, 4}},
    {"brlc", 417, 2, {3, 4}},
    {"brle", 428, 2, {3, 4}},
    {"brlo", 420, 2, {3, 4}},
    {"brls", 430, 2, {3, 4}},
    {"brnc", 418, 2, {3, 4}},
    {"brng", 425, 2, {3, 4}},
    {"brno", 422, 2, {3, 4}},
    {"brnz", 426, 2, {3, 4}},
    {"brof", 423, 2, {3, 4}},
    {"brps", 424, 2, {3, 4}},
    {"brzr", 427, 2, {3, 4}},
    {"btcl", 484, 3, {7, 8, 11, 12}},
    {"btst", 483, 3, {7, 8, 11, 12}},
    {"bttg", 485, 3, {7, 8, 11, 12}},
    {"btts", 486, 3, {7, 11}},
    {"clie", 434, 2, {0}},
    {"clzr", 471, 3, {6, 7}},
    {"cmpc", 469, 3, {7}},
    {"comp", 468, 3, {7, 11}},
    {"cpcf", 470, 3, {6}},
    {"invt", 472, 3, {6, 7}},
    {"iorb", 459, 3, {7, 8, 11}},
    {"jpsr", 411, 2, {0, 3}},
    {"jump", 410, 2, {0}},
    {"ldbt", 400, 1, {11, 16, 18, 20, 22, 24, 26, 28, 30}},
    {"ldsh", 401, 1, {11, 16, 18, 20, 22, 24, 26, 28, 30}},
    {"mfdp", 481, 3, {6}},
    {"mfsr", 479, 3, {10}},
    {"mlcu", 454, 3, {11}},
    {"mlhs", 457, 3, {7, 8}},
    {"mlhu", 456, 3, {7, 8}},
    {"move", 477, 3, {7, 11}},
    {"mtdp", 482, 3, {6}},
    {"mtsr", 480, 3, {9, 13}},
    {"mult", 455, 3, {7, 8}},
    {"mvsr", 478, 3, {11}},
    {"negt", 474, 3, {6, 7}},
    {"rsie", 435, 2, {0}},
    {"rspc", 416, 2, {0}},
    {"rtir", 413, 2, {0}},
    {"rtsr", 412, 2, {0}},
    {"sbcf", 467, 3, {6, 7}},
    {"scie", 436, 2, {0}},
    {"shlf", 452, 3, {7, 8, 11, 12}},
    {"shlz", 450, 3, {7, 8, 11, 12}},
    {"shrs", 453, 3, {7, 8, 11, 12}},
    {"shru", 451, 3, {7, 8, 11, 12}},
    {"stbt", 402, 1, {15, 17, 19, 21, 23, 25, 27, 29, 31}},
    {"stie", 433, 2, {0}},
    {"stop", 414, 2, {0}},
    {"stsh", 403, 1, {15, 17, 19, 21, 23, 25, 27, 29, 31}},
    {"subc", 466, 3, {7, 8}},
    {"subf", 465, 3, {7, 8, 11}},
    {"svpc", 415, 2, {0}},
    {"sxbt", 475, 2, {6, 7}},
    {"sxsh", 476, 2, {6, 7}},
    {"xorb", 460, 3, {7, 8, 11}},
};

// Only what the DSP set adds. merged() puts these among the base rows, so a mnemonic of both sets
// belongs in the base list alone.
const std::vector<Row> kWantDspOnlyMnemonics = {
    {"addsd", 509, 3, {7, 8}},
    {"clipd", 510, 3, {6, 7}},
    {"clshd", 511, 3, {6, 7}},
    {"clubd", 512, 3, {6, 7}},
    {"macsd", 503, 3, {12, 32, 33, 34}},
    {"massd", 502, 3, {12, 32, 33, 34}},
    {"mlhsd", 501, 3, {12, 32, 33, 34}},
    {"mlnsd", 500, 3, {12, 32, 33, 34}},
    {"msasd", 507, 3, {12, 32, 33, 34}},
    {"mshsd", 505, 3, {12, 32, 33, 34}},
    {"msnsd", 504, 3, {12, 32, 33, 34}},
    {"msssd", 506, 3, {12, 32, 33, 34}},
    {"subsd", 508, 3, {7, 8}},
};

// An empty list, as for assert or macro, says that check_format gives accepted for none of the
// format numbers. Any other verdict counts the same as a refusal here.
const std::vector<Row> kWantDirectives = {
    {"adrofs", 692, 0, {3}},      {"ascii", 688, 0, {2}},   {"asciz", 689, 0, {2}},
    {"assert", 695, 0, {}},       {"assign", 694, 0, {}},
    {"byte", 685, 0, {1, 3, 5}},  {"data", 681, 0, {0}},    {"elif", 764, 0, {3}},
    {"else", 765, 0, {0}},        {"endif", 766, 0, {0}},   {"endm", 761, 0, {0}},
    {"endr", 771, 0, {0}},        {"error", 772, 0, {2}},   {"exitm", 762, 0, {0}},
    {"if", 763, 0, {3}},          {"ifdef", 767, 0, {3}},   {"ifndef", 768, 0, {3}},
    {"incbin", 697, 0, {}},
    {"include", 683, 0, {2}},     {"irp", 770, 0, {}},      {"isa", 684, 0, {2, 6}},
    {"long", 687, 0, {1, 3, 5}},  {"macro", 760, 0, {}},    {"org", 682, 0, {3}},
    {"p2align", 691, 0, {3}},     {"rept", 769, 0, {3}},    {"set", 690, 0, {5}},
    {"short", 686, 0, {1, 3, 5}}, {"space", 693, 0, {3, 5}},  {"text", 680, 0, {0}},
    {"warning", 696, 0, {2}},
};

// The format lists are empty because accepted_formats asks nothing for registers. The instruction
// set names base and dsp are looked up in this table as well, and of the u registers only u0 is
// here.
const std::vector<Row> kWantBaseRegisters = {
    {"base", 732, 0, {}}, {"cc", 716, 0, {}}, {"cs", 717, 0, {}}, {"dsp", 733, 0, {}},
    {"f", 748, 0, {}},    {"ia", 729, 0, {}}, {"id", 731, 0, {}}, {"lc", 718, 0, {}},
    {"r0", 700, 0, {}},   {"r1", 701, 0, {}}, {"r2", 702, 0, {}}, {"r3", 703, 0, {}},
    {"r4", 704, 0, {}},   {"r5", 705, 0, {}}, {"r6", 706, 0, {}}, {"r7", 707, 0, {}},
    {"r8", 708, 0, {}},   {"r9", 709, 0, {}}, {"ra", 710, 0, {}}, {"rb", 711, 0, {}},
    {"rc", 712, 0, {}},   {"rd", 713, 0, {}}, {"re", 714, 0, {}}, {"rf", 715, 0, {}},
    {"sa", 728, 0, {}},   {"t", 749, 0, {}},  {"ta", 730, 0, {}}, {"u0", 720, 0, {}},
};

// merged() sorts these in among the base registers: ae0 to ae3 come before base, ep falls between
// dsp and f, and u1 to u3 follow u0.
const std::vector<Row> kWantDspOnlyRegisters = {
    {"ae0", 724, 0, {}}, {"ae1", 725, 0, {}}, {"ae2", 726, 0, {}}, {"ae3", 727, 0, {}},
    {"ep", 719, 0, {}},  {"u1", 721, 0, {}},  {"u2", 722, 0, {}},  {"u3", 723, 0, {}},
};

// Gives the expected DSP table in the order of the real one. Names compare by character code, so
// digits come before letters (r9 before ra) and a name comes before its own extensions (mlhs
// before mlhsd). Nothing removes duplicates: a name in both lists would give two rows, and the
// size check against the table's count would fail.
std::vector<Row> merged(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end(), [](const Row& x, const Row& y) { return x.name < y.name; });
  return a;
}

// A keyword table beside what it should hold. The table pointer refers to the program's own array,
// so entries found by a search can be compared by address, while rows is a copy made for the test.
struct TableUnderTest {
  const char* what;
  const Keyword* table;
  // The count the program states for the table, which is compared with rows.size() before any row
  // is read by index.
  int count;
  std::vector<Row> rows;
  // Decides how accepted_formats asks: as a directive, as an instruction, or not at all for
  // registers.
  enum { instructions, directives, registers } kind;
};

// Builds the list anew for each caller. Each loop over the result keeps that list alive until the
// loop ends.
std::vector<TableUnderTest> all_tables() {
  return {
      {"kBaseMnemonics", kBaseMnemonics, kBaseMnemonicCount, kWantBaseMnemonics, TableUnderTest::instructions},
      {"kDspMnemonics", kDspMnemonics, kDspMnemonicCount, merged(kWantBaseMnemonics, kWantDspOnlyMnemonics),
       TableUnderTest::instructions},
      {"kDirectives", kDirectives, kDirectiveCount, kWantDirectives, TableUnderTest::directives},
      {"kBaseRegisters", kBaseRegisters, kBaseRegisterCount, kWantBaseRegisters, TableUnderTest::registers},
      {"kDspRegisters", kDspRegisters, kDspRegisterCount, merged(kWantBaseRegisters, kWantDspOnlyRegisters),
       TableUnderTest::registers},
  };
}

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold. Digits pass through unchanged.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The formats a keyword's line may have, as the format check sees them.
std::vector<int> accepted_formats(const TableUnderTest& t, const Keyword& k) {
  std::vector<int> v;
  // Tries every format number from 0 up, which gives the ascending order that the expected lists
  // rely on.
  for (int f = 0; f < fmt_count; ++f) {
    if (t.kind == TableUnderTest::registers) continue;
    const bool directive = t.kind == TableUnderTest::directives;
    const FormatVerdict verdict = check_format(k, static_cast<OperandFormat>(f), directive);
    if (verdict == FormatVerdict::accepted) v.push_back(f);
  }
  return v;
}

// Walks each table and its expected rows in step, so a missing, extra or misplaced entry shows as
// well as a wrong field.
TEST(KeywordTables, EveryRowHasItsNameTokenGroupAndFormats) {
  for (const auto& t : all_tables()) {
    // Has to stop the test on a difference: the loop below indexes rows by the table's count and
    // would run past the end of a shorter list.
    ASSERT_EQ(static_cast<size_t>(t.count), t.rows.size()) << t.what;
    for (int i = 0; i < t.count; ++i) {
      const Row& want = t.rows[static_cast<size_t>(i)];
      const Keyword& got = t.table[i];
      SCOPED_TRACE(std::string(t.what) + " row " + std::to_string(i) + " (" + want.name + ")");
      // Must hold before the next check, as a std::string cannot be made from a null pointer.
      ASSERT_NE(got.name, nullptr);
      EXPECT_EQ(std::string(got.name), want.name);
      EXPECT_EQ(got.token, want.token);
      EXPECT_EQ(got.group, want.cls);
      EXPECT_EQ(accepted_formats(t, got), want.formats);
    }
  }
}

// The operand text of register slot `slot` of `row` that every range rule
// of its field accepts.
std::string register_operand(const EncodingRow& row, int slot) {
  // Looks for the first encoding field that takes its value from this slot, and lets the kind of
  // that field choose the register. The slot number is compared with the numeric value of the
  // field's source, so slots must be counted in the order of those values.
  for (int i = 0; i < row.ops.count; ++i) {
    if (static_cast<int>(row.ops.at[i].from) != slot) continue;
    switch (row.ops.at[i].kind) {
      case fk_accumulator: return "r5";
      case fk_address_reg: return "r9";
      case fk_update_reg: return "u1";
      case fk_special_low:
      case fk_special_high: return "cc";
      default: return "r3";
    }
  }
  return "r9";  // not inserted: only the address register of a list
}

// For every mnemonic and every format it accepts: a line written in the
// format's syntax (operand_format.h) parses as that format, encodes without
// a range message to a non-zero word, and that word decodes to the same
// mnemonic. A row filed under the wrong format, a syntax that the grammar
// reads as another format, or a format accepted without a row all fail here.
TEST(KeywordTables, EveryAcceptedFormatOfEveryMnemonicAssembles) {
  // Passed to both the encoder and the decoder, so that a relative operand is turned back from the
  // same address it was encoded at.
  constexpr uint32_t kAddress = 0x100;
  int checked = 0;
  // The DSP table holds the base rows too, so this one loop covers the mnemonics of both
  // instruction sets.
  for (int i = 0; i < kDspMnemonicCount; ++i) {
    const Keyword& k = kDspMnemonics[i];
    for (int f = 0; f < fmt_count; ++f) {
      const auto format = static_cast<OperandFormat>(f);
      if (check_format(k, format, false) != FormatVerdict::accepted) continue;
      SCOPED_TRACE(std::string(k.name) + " format " + std::to_string(f));
      // A format accepted without an encoding row gives null here, and the test stops before the
      // row is used.
      const EncodingRow* row = find_encoding(k.token, f);
      ASSERT_NE(row, nullptr);
      const char* syntax = format_syntax(f);
      ASSERT_NE(syntax, nullptr);
      std::string field;
      // Counts the register operands and the c operand written so far. Expressions and quoted
      // strings take no slot, so the number still matches for a register that follows an
      // expression.
      int slot = 0;
      // Turns the syntax text into a real operand field: the letters handled below are replaced by
      // operands, and any other character, such as a comma or a bracket, is copied as it stands.
      for (const char* c = syntax; *c; ++c) {
        switch (*c) {
          case 'g':
          case 'l':
          case 'h':
          case 's':
          case 'u': field += register_operand(*row, slot++); break;
          case 'c':
            field += "t";
            ++slot;
            break;
          case 'e': {
            // Within the range of every field kind; branch targets near.
            bool relative = false;
            // Looks through the row's fields for those filled from the expression. If one of them
            // is relative, a plain 2 would lie far from the instruction at 0x100, so the target
            // becomes 0x100 + 2, written in decimal as 258.
            for (int j = 0; j < row->ops.count; ++j) {
              if (row->ops.at[j].from == Operand::expr)
                relative = kind_layout(insertion_kind(*row, j, 0)).flags & ff_relative;
            }
            field += relative ? std::to_string(kAddress + 2) : "2";
            break;
          }
          // Takes the second character of the row's alphabet as the quoted operand. A row without
          // an alphabet gets a question mark.
          case 'q': field += std::string("\"") + (row->alphabet ? row->alphabet[1] : '?') + "\""; break;
          default: field += *c;
        }
      }
      ParsedField parsed = parse_field(field, true);
      EXPECT_TRUE(parsed.errors.entries.empty()) << field;
      // Catches a syntax that two formats share: the text may parse without a report and still be
      // read as the other format.
      EXPECT_EQ(parsed.record.format, format) << field;
      ErrorList errors;
      const uint32_t word = encode_instruction({k.token, &parsed.record, kAddress}, true, &errors);
      EXPECT_NE(word, 0u) << field;
      // 0xFFFFF is the largest value of 20 bits, so a field that spills over the top of the word
      // is noticed.
      EXPECT_LE(word, 0xFFFFFu) << field;
      // The text after the check is evaluated only on failure, when the list has an entry, so
      // front() is not called on an empty list.
      EXPECT_TRUE(errors.entries.empty()) << field << ": message " << errors.entries.front().number;
      const std::optional<DecodedInstruction> back = decode_instruction(word, kAddress);
      ASSERT_TRUE(back.has_value()) << field;
      // Only the mnemonic is compared. The operands that the decoder read back are not looked at
      // here.
      EXPECT_EQ(back->token, k.token) << field;
      ++checked;
    }
  }
  // Ties the count to the encoding table from the other side: a row whose format is not accepted
  // for its mnemonic is not reached by the loops, and the two numbers then differ.
  EXPECT_EQ(checked, static_cast<int>(encoding_rows().size()));
}

TEST(Findkey, FindsEveryEntryInAnyLetterCase) {
  for (const auto& t : all_tables()) {
    for (int i = 0; i < t.count; ++i) {
      const std::string name = t.table[i].name;
      std::string mixed = name;
      // Raises every second character, starting with the first: move becomes MoVe, and ae0 becomes
      // Ae0.
      for (size_t k = 0; k < mixed.size(); k += 2)
        mixed[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[k])));
      for (const std::string& key : {name, upper(name), mixed}) {
        // Set back to null for each key, so that an entry left from the previous search cannot
        // pass for a result.
        const Keyword* found = nullptr;
        EXPECT_EQ(find_keyword(t.table, key.c_str(), t.count, &found), t.table[i].token) << t.what << " " << key;
        // Compares addresses: the search has to hand out the table's own entry, not merely one
        // with an equal token.
        EXPECT_EQ(found, &t.table[i]) << t.what << " " << key;
      }
    }
  }
}

TEST(Findkey, NearMissesAreNotFoundAndLeaveTheEntryAlone) {
  // An entry outside all the tables. With null as the starting value, a search that clears the
  // pointer on a miss would look the same as one that leaves it alone.
  const Keyword sentinel{"sentinel", 1};
  for (const auto& t : all_tables()) {
    for (int i = 0; i < t.count; ++i) {
      const std::string name = t.table[i].name;
      // Each name is made longer at the end, longer at the front, and shorter by its last
      // character, so a search that compares only a common beginning, or ignores the length, is
      // caught.
      const std::vector<std::string> misses = {
          name + "a", name + "0", name + "_", "_" + name, name + ".",
          name.substr(0, name.size() - 1), "z" + name, "0" + name,
      };
      for (const std::string& key : misses) {
        // Shortening a name of one letter, such as the registers f and t, leaves nothing to look
        // up.
        if (key.empty()) continue;
        bool is_keyword = false;
        // A changed name can be another entry of the same table: t with a added is the register
        // ta, and mlhsd without its last letter is mlhs. Such keys are rightly found, so they are
        // left out.
        for (int j = 0; j < t.count; ++j) is_keyword |= key == t.table[j].name;
        if (is_keyword) continue;  // e.g. "r" + "0" is itself a register
        const Keyword* found = &sentinel;
        EXPECT_EQ(find_keyword(t.table, key.c_str(), t.count, &found), 0) << t.what << " '" << key << "'";
        EXPECT_EQ(found, &sentinel) << t.what << " '" << key << "'";
      }
    }
  }
}

// The scanner makes the key of an identifier while it copies it and looks
// it up by that key: for every entry, in any letter case, and for the near
// misses of each, it gives what the search by name gives.
TEST(Findkey, TheScannerFindsWhatTheSearchByNameFinds) {
  // The key is made from identifier characters only, each of which folds.
  for (int b = 0; b < 256; ++b)
    if (kIdentifierChar[b]) {
      // The range is tested first, so the fold table is read only for bytes below 128. A fold of
      // zero would mean that an identifier character adds nothing to tell two keys apart.
      EXPECT_TRUE(b < 128 && kKeywordFold[b] != 0) << b;
    }
  for (const auto& t : all_tables()) {
    for (int i = 0; i < t.count; ++i) {
      const std::string name = t.table[i].name;
      // The tail of eight characters makes a key much longer than the keyword, which must not
      // match by its beginning. Keys that happen to be other keywords need no skipping here,
      // because the expected result comes from find_keyword itself.
      for (const std::string& key : {name, upper(name), name + "a", name + "_", "z" + name, name + "xxxxxxxx",
                                     name.substr(0, name.size() - 1)}) {
        if (key.empty()) continue;
        const Keyword* by_name = nullptr;
        const int want = find_keyword(t.table, key.c_str(), t.count, &by_name);
        // The space ends the identifier, and the 0xFF after it is the end byte of the line. The
        // end pointer given to set_line points at that byte, hence the size less one. The string
        // outlives the scanner's use of these pointers.
        std::string line = key + " ";
        line.push_back('\xFF');
        Scanner sc;
        sc.reset(t.table, t.count);
        sc.set_line(reinterpret_cast<const unsigned char*>(line.data()),
                    reinterpret_cast<const unsigned char*>(line.data()) + line.size() - 1);
        ASSERT_EQ(sc.scan(), 1) << key;
        // A miss is 0 for find_keyword but an ordinary identifier for the scanner, so the two
        // results are translated before they are compared.
        EXPECT_EQ(sc.token, want != 0 ? want : int{tok_ident}) << t.what << " '" << key << "'";
        // On a miss by_name is still null, so the scanner must not leave an entry behind either.
        EXPECT_EQ(sc.keyword_found, by_name) << t.what << " '" << key << "'";
        // Folding is for the lookup only: the token's text keeps the letter case of the source
        // line.
        EXPECT_STREQ(sc.token_text, key.c_str());
      }
    }
  }
}

// Searching only the first k entries finds exactly those k: the search keeps
// to the count it is given, at every boundary.
TEST(Findkey, KeepsToTheGivenCount) {
  for (const auto& t : all_tables()) {
    // Runs from 0, where nothing may be found, up to and including the full count, where
    // everything must be. The entry at index k is the telling one: it lies just past the limit and
    // is really there in memory.
    for (int k = 0; k <= t.count; ++k) {
      for (int i = 0; i < t.count; ++i) {
        const Keyword* found = nullptr;
        const int tok = find_keyword(t.table, t.table[i].name, k, &found);
        if (i < k) {
          EXPECT_EQ(tok, t.table[i].token) << t.what << " k=" << k << " " << t.table[i].name;
        } else {
          EXPECT_EQ(tok, 0) << t.what << " k=" << k << " " << t.table[i].name;
          EXPECT_EQ(found, nullptr);
        }
      }
    }
  }
}

TEST(Findkey, TableOfOneEntryAndEmptyTable) {
  // "move" alone, taken from the middle of the base table.
  const Keyword* move = std::find_if(kBaseMnemonics, kBaseMnemonics + kBaseMnemonicCount,
                                      [](const Keyword& e) { return std::strcmp(e.name, "move") == 0; });
  // find_if gives the end pointer when nothing matches, and the searches below would then read
  // outside the table.
  ASSERT_NE(move, kBaseMnemonics + kBaseMnemonicCount);
  struct Case {
    const char* key;
    int count;
    int want;
  };
  // The words mlhu and mtdp are the direct neighbours of move in the full table, and absl and xorb
  // its first and last entries. A search that strays outside its single entry would find one of
  // them. A count of 0 must miss even the entry that the pointer is on.
  for (const Case& c : {Case{"move", 1, 477}, Case{"MOVE", 1, 477}, Case{"mlhu", 1, 0}, Case{"mtdp", 1, 0},
                        Case{"absl", 1, 0}, Case{"xorb", 1, 0}, Case{"move", 0, 0}, Case{"", 1, 0}}) {
    const Keyword* found = nullptr;
    EXPECT_EQ(find_keyword(move, c.key, c.count, &found), c.want) << c.key << " count " << c.count;
    EXPECT_EQ(found, c.want ? move : nullptr) << c.key;
  }
}

TEST(Findkey, KeywordsOfTheInstructionSets) {
  struct Case {
    const char* key;
    const Keyword* table;
    int count;
    int want;
  };
  // Fixed words with their tokens written out, independent of the expected tables above. Several
  // words are asked of two tables: addsd is unknown to the base set and 509 in the DSP set, while
  // mtsr is 480 in both.
  const Case cases[] = {
      {"MOVE", kBaseMnemonics, kBaseMnemonicCount, 477},
      {"Move", kBaseMnemonics, kBaseMnemonicCount, 477},
      {"move", kBaseMnemonics, kBaseMnemonicCount, 477},
      {"mov", kBaseMnemonics, kBaseMnemonicCount, 0},
      {"moves", kBaseMnemonics, kBaseMnemonicCount, 0},
      {"mo_ve", kBaseMnemonics, kBaseMnemonicCount, 0},
      {"move_", kBaseMnemonics, kBaseMnemonicCount, 0},
      {"mtsr", kBaseMnemonics, kBaseMnemonicCount, 480},
      {"mtsr", kDspMnemonics, kDspMnemonicCount, 480},
      {"mtdp", kBaseMnemonics, kBaseMnemonicCount, 482},
      {"mtdp", kDspMnemonics, kDspMnemonicCount, 482},
      {"addsd", kBaseMnemonics, kBaseMnemonicCount, 0},
      {"addsd", kDspMnemonics, kDspMnemonicCount, 509},
      {"ADDSD", kDspMnemonics, kDspMnemonicCount, 509},
      {"mlhsd", kDspMnemonics, kDspMnemonicCount, 501},
      {"mlhs", kDspMnemonics, kDspMnemonicCount, 457},
      {"R1", kBaseRegisters, kBaseRegisterCount, 701},
      {"r1", kBaseRegisters, kBaseRegisterCount, 701},
      {"r16", kBaseRegisters, kBaseRegisterCount, 0},
      {"RF", kBaseRegisters, kBaseRegisterCount, 715},
      {"u1", kBaseRegisters, kBaseRegisterCount, 0},
      {"u1", kDspRegisters, kDspRegisterCount, 721},
      {"ae0", kBaseRegisters, kBaseRegisterCount, 0},
      {"AE3", kDspRegisters, kDspRegisterCount, 727},
      {"text", kDirectives, kDirectiveCount, 680},
      {"TEXT", kDirectives, kDirectiveCount, 680},
      {"text", kBaseRegisters, kBaseRegisterCount, 0},
      {"text", kBaseMnemonics, kBaseMnemonicCount, 0},
      {"P2ALIGN", kDirectives, kDirectiveCount, 691},
      {"p2align_", kDirectives, kDirectiveCount, 0},
      {"r1", kBaseMnemonics, kBaseMnemonicCount, 0},
      {"", kBaseMnemonics, kBaseMnemonicCount, 0},
  };
  for (const Case& c : cases) {
    const Keyword* found = nullptr;
    EXPECT_EQ(find_keyword(c.table, c.key, c.count, &found), c.want) << c.key;
    // The entry is looked at for hits only. That a miss leaves it alone is the matter of the near
    // miss test.
    if (c.want != 0) {
      ASSERT_NE(found, nullptr) << c.key;
      EXPECT_EQ(found->token, c.want);
    }
  }
}

TEST(Findkey, KeyBytesOutsideTheKeywordAlphabetNeverMatch) {
  // Some keys have the length of move with one byte exchanged, so length alone cannot reject them;
  // the others add a byte at either end. Bytes from 0x80 up are negative where char is signed,
  // which matters to a search that uses them as an index.
  for (const char* key : {"move\x80", "mov\xC5", "\xFFmove", "move-", "mo-e", "move.", "mo e"}) {
    const Keyword* found = nullptr;
    EXPECT_EQ(find_keyword(kBaseMnemonics, key, kBaseMnemonicCount, &found), 0) << key;
    EXPECT_EQ(found, nullptr);
  }
}

}  // namespace
}  // namespace vorn
