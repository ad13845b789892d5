// The instruction decoder: sample words with the lines they must give, and
// the whole 20-bit word space against the words the encoders can produce.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "encode/decoder.h"
#include "encode/opcode_tables.h"
#include "test_vorncod_support.h"

namespace vorn {
namespace {

using test::encode_record;

struct DecodeCase {
  uint32_t word;
  uint32_t address;
  const char* text;   // null: no instruction gives the word at that address
  bool dsp = false;   // the line needs the DSP instruction set
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << test::hexs("%05X", c.word) << test::hexs(" at T%04X", c.address) << " -> "
      << (c.text ? c.text : "(no instruction)");
}

// The words are those of the instruction layouts (worked out by hand for the
// encoder tests); the lines are the canonical forms: the fewest operands that
// give the word, addresses as 0x and four digits, unsigned 8- and 10-bit
// constants and page offsets above 9 in hexadecimal, everything else decimal.
const DecodeCase kCases[] = {
    // Implied.
    {0xC0005, 0, "jump"},
    {0xC0015, 0, "jpsr"},
    {0xC00B5, 0, "scie"},
    {0xC0055, 0, nullptr},                       // operation 5 has no mnemonic
    // Absolute call and long branch.
    {0x848D1, 0, "jpsr 0x1234"},
    {0xBFFFD, 0, "jpsr 0xFFFF"},
    {0x80001, 0, "jpsr 0x0000"},
    {0xFFF71, 0x1000, "bral 0x2FFF"},            // offset +0x1FFF
    {0xC0081, 0x3000, "bral 0x1000"},            // offset -0x2000
    {0xC0081, 0x1000, nullptr},                  // offset -0x2000 from 0x1000: target -0x1000, below the memory
    // Conditional branches: t/f bit equal to the offset's sign is the short form.
    {0xC0509, 0x1000, "brnc 0x1005"},
    {0xFFE8D, 0x1000, "brls 0x0FFE"},
    {0xC0589, 0x1000, "brnc 0x1005, t"},
    {0xFFE0D, 0x1000, "brls 0x0FFE, f"},
    {0xC0029, 0x1000, "brno 0x1000"},
    {0xC00A9, 0x1000, "brno 0x1000, t"},
    {0xFFDD9, 0x1000, "brzr 0x0FFD"},
    {0xDFF19, 0x1000, "brcr 0x11FF"},            // +511, the farthest forward
    {0xE009D, 0x1000, "brhi 0x0E00"},            // -512, the farthest back
    {0xFFFD9, 0x0010, "brzr 0x000F"},
    {0xFFFD9, 0x0000, nullptr},                  // target -1: below the memory
    {0xC0059, 0xFFFF, "brzr 0xFFFF"},
    {0xC0159, 0xFFFF, nullptr},                  // target 0x10000: above the memory
    // One register, two, three.
    {0x4255E, 0, "negt r5"},
    {0x4256E, 0, "negt r5, r6"},
    {0x4A70E, 0, "cpcf r7"},
    {0x4A77E, 0, nullptr},                       // cpcf writes no result register
    {0x5007E, 0, "mfdp r7"},
    {0x51D0E, 0, "mtdp rd"},
    {0x4012E, 0, "move r1, r2"},
    {0x4011E, 0, "move r1, r1"},                 // move has no one-register form
    {0x5821E, 0, "comp r2, r1"},
    {0x1122A, 0, "addt r1, r2"},
    {0x1123A, 0, "addt r1, r2, r3"},
    {0x5F112, 0, "btts rf, r1"},
    {0x5F122, 0, nullptr},                       // btts has no three-register form
    {0x0EFFE, 0, "mult re, rf"},
    {0x4CAAE, 0, "clipd ra", true},
    {0x4C12E, 0, "clipd r1, r2", true},
    {0x6123E, 0, "subsd r1, r2, r3", true},
    // Special registers.
    {0x5330E, 0, "mtsr r3, cc"},
    {0x533FE, 0, "mtsr r3, id"},
    {0x5314E, 0, "mtsr r1, u0"},
    {0x5333E, 0, "mtsr r3, ep", true},           // ep, u1..u3, ae0..ae3: DSP registers
    {0x535AE, 0, "mtsr r5, ae2", true},
    {0x52C2E, 0, "mfsr sa, r2"},
    {0x5234E, 0, "mfsr ep, r4", true},
    // Constants.
    {0x03446, 0, "shlz 3, r4"},
    {0x03456, 0, "shlz 3, r4, r5"},
    {0x6C776, 0, "btst 12, r7"},
    {0x8B812, 0, "subf 0xC5, r1"},
    {0x82122, 0, "addt 1, r2"},
    {0xFFB22, 0, "addh 0xFF, r2"},
    {0x80212, 0, nullptr},                       // 8-bit operation 2 has no mnemonic
    {0x8A036, 0, "move 5, r3"},
    {0xFFE36, 0, "move -1, r3"},
    {0x8042A, 0, "comp -512, r2"},
    {0xFFB76, 0, "mvsr 511, r7"},
    {0xFFE2E, 0, "mtsr 0x3FF, lc"},
    {0xCB4EE, 0, "mtsr 0x2A5, ta"},
    {0xF7E5E, 0, "mtsr -5, u1", true},
    {0x8044E, 0, "mtsr -512, u0"},
    {0x8048E, 0, "mtsr 0x200, ae0", true},
    {0x8121F, 0, "macsd 0x40, r1, r5", true},
    {0xBC723, 0, "mlnsd 0xFE, r2, r4", true},
    {0x8321F, 0, "macsd 0x40, r1, r7", true},    // accumulator field 3: r7
    // Direct addresses.
    {0x7FE10, 0, "ldbt 0x03FF, r1"},
    {0x00124, 0, "ldsh 0xFC00, r2"},
    {0x7FF30, 0, "ldbt 0xFFFF, r3"},
    {0x0012C, 0, "stsh r2, 0xFC00"},
    {0x2AA58, 0, "stbt r5, 0x0155"},
    // Register addressing.
    {0x00121, 0, "ldbt (r9), r2"},               // not (0, r9)
    {0x0006D, 0, "stsh r6, (r8)"},
    {0xA0310, 0, "ldbt (rb)+, r1"},
    {0xA012C, 0, "stsh r2, (r9)+"},
    {0xA0834, 0, "ldsh -(r8), r3"},
    {0xA0F18, 0, "stbt r1, -(rf)"},
    {0xB0240, 0, "ldbt (ra)*, r4"},
    {0xB0718, 0, "stbt r1, (rf)*"},
    {0x7D815, 0, "ldsh (-2, r8), r1"},
    {0x7E811, 0, "ldbt (127, r8), r1"},
    {0x0101D, 0, "stsh r1, (-128, r8)"},
    {0x83144, 0, "ldsh (r3, r9), r4"},
    {0x82118, 0, "stbt r1, (r2, r9)"},
    {0x88100, 0, nullptr},                       // index r8: the grammar takes r0..r7 only
    // Register lists, in alphabet order.
    {0xFF0F4, 0, "ldsh (r8)+, \"S2345679AB\""},
    {0xFF1F0, 0, "ldbt (r9)+, \"02345671CD\""},
    {0xC0004, 0, "ldsh (r8)+, \"\""},
    {0xF8008, 0, "stbt \"1CD\", (r8)+"},
    {0xE0804, 0, "ldsh -(r8), \"S\""},
    {0xD0C10, 0, "ldbt -(rc), \"2D\""},
    {0xC09A4, 0, "ldsh -(r9), \"7A\""},
    {0xCCE08, 0, "stbt \"34\", -(re)"},
    // Multiply-accumulate through memory.
    {0xC502F, 0, "macsd (r8, u1)*, r2, r5", true},
    {0xC082F, 0, "msasd (r8, u0)*, r2, r4", true},
    {0x7C12F, 0, "macsd (r9, -2)*, r2, r4", true},
    {0x4001F, 0, "macsd (r8, 16)*, r1, r4", true},
    {0x62127, 0, "mlhsd (r9, -16)*, r2, r6", true},
    {0x3F22F, 0, "macsd (30, ra), r2, r7", true},
    {0x00013, 0, "mlnsd (0, r8), r1, r4", true},
    // Words wider than 20 bits.
    {0x100000, 0, nullptr},
    {0xFFFFFFFF, 0, nullptr},
};

class DecodeSample : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSample, GivesTheCanonicalLine) {
  const DecodeCase& c = GetParam();
  std::optional<DecodedInstruction> d = decode_instruction(c.word, c.address);
  std::optional<std::string> text = decode(c.word, c.address);
  if (!c.text) {
    EXPECT_FALSE(d.has_value()) << instruction_text(*d);
    EXPECT_FALSE(text.has_value());
    return;
  }
  ASSERT_TRUE(d.has_value());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, c.text);
  EXPECT_EQ(instruction_text(*d), c.text);
  EXPECT_EQ(d->needs_dsp, c.dsp);
  // The structured result encodes back to the word.
  test::Encoding e = encode_record(d->token, d->format, std::vector<int>(d->registers, d->registers + d->register_count),
                                   d->expr, d->list, c.address);
  EXPECT_EQ(e.word, c.word);
  EXPECT_EQ(e.messages, 0);
}

INSTANTIATE_TEST_SUITE_P(Words, DecodeSample, ::testing::ValuesIn(kCases));

TEST(Decoder, OperandNamesReplaceAddresses) {
  const std::string loop = "loop", port = "port";
  AddressNames names;
  names.text = [&](uint32_t v) { return v == 0x0FFD ? &loop : nullptr; };
  names.data = [&](uint32_t v) { return v == 0xFC00 ? &port : nullptr; };
  auto line = [&](uint32_t word, uint32_t address) {
    std::optional<DecodedInstruction> d = decode_instruction(word, address);
    return d ? instruction_text(*d, names) : std::string("(none)");
  };
  EXPECT_EQ(line(0xFFDD9, 0x1000), "brzr loop");
  EXPECT_EQ(line(0xFFD59, 0x1000), "brzr loop, f");
  EXPECT_EQ(line(0xFFDD9, 0x1001), "brzr 0x0FFE");   // another target
  EXPECT_EQ(line(0x80001 | 0x0FFD << 2, 0), "jpsr loop");
  EXPECT_EQ(line(0x00124, 0), "ldsh port, r2");
  EXPECT_EQ(line(0x0012C, 0), "stsh r2, port");
  EXPECT_EQ(line(0x7FF30, 0), "ldbt 0xFFFF, r3");
  // Constants are never names, even where a label has their value.
  EXPECT_EQ(line(0x8A036, 0), "move 5, r3");
}

TEST(Decoder, RegisterNamesComeFromTheKeywordTables) {
  EXPECT_STREQ(register_name(0), "r0");
  EXPECT_STREQ(register_name(15), "rf");
  EXPECT_STREQ(register_name(16), "cc");
  EXPECT_STREQ(register_name(19), "ep");
  EXPECT_STREQ(register_name(23), "u3");
  EXPECT_STREQ(register_name(27), "ae3");
  EXPECT_STREQ(register_name(31), "id");
  EXPECT_STREQ(register_name(48), "f");
  EXPECT_STREQ(register_name(49), "t");
  EXPECT_EQ(register_name(40), nullptr);
  EXPECT_EQ(register_name(-1), nullptr);
}

// ---------------------------------------------------------------------------
// The whole word space.
//
// Independently of the decoder, every operand record that the operand
// grammar can form for each encoding row (registers of the slot's class,
// expressions over every value the field's rule accepts and a margin beyond)
// is encoded in pass 2; the records that raise no message give the set of
// words an instruction can produce at that address, with the fewest operands
// any source form needs for each. The decoder must find exactly these words,
// with the same mnemonic and that many operands, and its result must encode
// back to the word.

struct Produced {
  int16_t token = 0;    // 0: no instruction gives the word
  int8_t operands = 0;  // fewest operands of a form that gives it
};

std::vector<Produced> produced_words(uint32_t address) {
  std::vector<Produced> words(1u << 20);
  for (const EncodingRow& row : encoding_rows()) {
    const char* slots = test::format_slots(row.format);
    if (!slots) {
      ADD_FAILURE() << "format " << int{row.format} << " has no operand syntax";
      continue;
    }
    std::vector<int32_t> values;
    for (int i = 0; i < row.ops.count; ++i) {
      if (row.ops.at[i].from != Operand::expr) continue;
      int kind = row.ops.at[i].kind;
      for (int k : {kind, kind == 23 ? 24 : -1}) {
        std::vector<int32_t> v = test::kind_values(k, address);
        values.insert(values.end(), v.begin(), v.end());
      }
    }
    std::vector<std::string> lists;
    if (row.alphabet) {
      for (int mask = 0; mask < 1024; ++mask) {
        std::string s;
        for (int pos = 0; pos < 10; ++pos) {
          if (mask & (1 << pos)) s += row.alphabet[pos];
        }
        lists.push_back(s);
      }
    }
    const int count = static_cast<int>(std::string(slots).size());
    std::vector<int> regs;
    int32_t expr = 0;
    std::string list;
    std::function<void(const char*)> walk = [&](const char* p) {
      if (!*p) {
        test::Encoding e = encode_record(row.token, row.format, regs, expr, list, address);
        if (e.messages != 0) return;
        ASSERT_LT(e.word, 1u << 20);
        Produced& w = words[e.word];
        if (w.token != 0 && w.token != row.token) {
          ADD_FAILURE() << test::hexs("word %05X", e.word) << " from two mnemonics";
        }
        if (w.token == 0 || count < w.operands) w.operands = static_cast<int8_t>(count);
        w.token = row.token;
        return;
      }
      if (*p == 'e') {
        for (int32_t v : values) {
          expr = v;
          walk(p + 1);
        }
      } else if (*p == 'q') {
        for (const std::string& s : lists) {
          list = s;
          walk(p + 1);
        }
      } else {
        for (int n : test::class_registers(*p)) {
          regs.push_back(n);
          walk(p + 1);
          regs.pop_back();
        }
      }
    };
    walk(slots);
  }
  return words;
}

void sweep(uint32_t address) {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<Produced> produced = produced_words(address);
  int decoded = 0, none = 0, failures = 0;
  auto fail = [&](uint32_t w, const std::string& why) {
    if (++failures <= 12) ADD_FAILURE() << test::hexs("word %05X", w) << test::hexs(" at T%04X: ", address) << why;
  };
  for (uint32_t w = 0; w < (1u << 20); ++w) {
    std::optional<DecodedInstruction> d = decode_instruction(w, address);
    const Produced& p = produced[w];
    if (!p.token) {
      if (d) fail(w, "no instruction gives it, yet it decodes as " + instruction_text(*d));
      ++none;
      continue;
    }
    ++decoded;
    if (!d) {
      fail(w, std::string("an instruction of ") + mnemonic_name(p.token) + " gives it, but it does not decode");
      continue;
    }
    if (d->token != p.token) fail(w, "decodes as " + instruction_text(*d) + ", another mnemonic");
    int operands = d->register_count + d->has_expr + d->has_list;
    if (operands != p.operands) {
      fail(w, instruction_text(*d) + " has " + std::to_string(operands) + " operands; a form with " +
                  std::to_string(p.operands) + " exists");
    }
    test::Encoding e = encode_record(d->token, d->format, std::vector<int>(d->registers, d->registers + d->register_count),
                                     d->expr, d->list, address);
    if (e.word != w || e.messages != 0) fail(w, instruction_text(*d) + " encodes to " + test::hexs("%05X", e.word));
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(decoded + none, 1 << 20);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("[ sweep    ] T%04X: %d words decode, %d are no instruction (%.2f s)\n", address, decoded, none, s);
}

TEST(DecoderSweep, EveryWordAtTextAddress1000) { sweep(0x1000); }
// Branches near both ends of the memory reach fewer targets.
TEST(DecoderSweep, EveryWordAtTextAddress0000) { sweep(0x0000); }
TEST(DecoderSweep, EveryWordAtTextAddressFFFF) { sweep(0xFFFF); }

}  // namespace
}  // namespace vorn
