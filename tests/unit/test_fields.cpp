// Field insertion: placement of every field kind, the range rules and their
// messages (pass 2 only), and reading the fields back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode/encoders.h"
#include "encode/opcode_tables.h"
#include "reports.h"

namespace vorn {
namespace {


struct Inserted {
  uint32_t bits;
  std::vector<int> messages;
  int errors;
};

// The word after inserting `value` as field `kind` into `start`; with
// `check` the range rules run too.
Inserted insert(int32_t value, int kind, uint32_t address, bool check, uint32_t start = 0) {
  ErrorList errors;
  const uint32_t word = start | field_bits(value, kind, address);
  if (check) check_field(value, kind, address, errors);
  for (const ErrorList::Entry& e : errors.entries) EXPECT_FALSE(e.has_text) << e.number;
  return {word, errors.numbers(), static_cast<int>(errors.entries.size())};
}

struct FieldCase {
  int32_t value;
  int kind;
  uint32_t address;
  uint32_t bits;              // the bits OR-ed into an empty word
  std::vector<int> messages;  // pass 2, in order
};

// Expected bits worked out from the field layouts.
const FieldCase kCases[] = {
    // Register fields keep the low bits of the register number.
    {5, 0, 0, 0x50, {}},
    {31, 0, 0, 0xF0, {}},
    {16, 1, 0, 0x00, {}},          // cc
    {31, 1, 0, 0xF0, {}},          // id
    {10, 2, 0, 0xA00, {}},
    {28, 3, 0, 0xC00, {}},         // sa
    {8, 4, 0, 0x000, {}},          // r8
    {13, 4, 0, 0x500, {}},         // rd
    {15, 4, 0, 0x700, {}},         // rf
    {15, 5, 0, 0xF000, {}},
    {3, 5, 0, 0x3000, {}},
    {21, 7, 0, 0x4000, {}},        // u1
    {23, 7, 0, 0xC000, {}},        // u3
    // Accumulator: r4..r7 only, the field keeps two bits regardless.
    {4, 6, 0, 0x0000, {}},
    {5, 6, 0, 0x1000, {}},
    {6, 6, 0, 0x2000, {}},
    {7, 6, 0, 0x3000, {}},
    {3, 6, 0, 0x3000, {131}},
    {8, 6, 0, 0x0000, {131}},
    // Bit index and shift count: shifted unmasked into 15:12 and above.
    {0, 20, 0, 0x0000, {}},
    {15, 20, 0, 0xF000, {}},
    {16, 20, 0, 0x10000, {115}},
    {-1, 20, 0, 0xFFFFF000, {115}},
    {15, 21, 0, 0xF000, {}},
    {16, 21, 0, 0x10000, {116}},
    {-1, 21, 0, 0xFFFFF000, {116}},
    // 8-bit unsigned: bits 5..0 -> 18:13, bits 7..6 -> 12:11.
    {0, 22, 0, 0x00000, {}},
    {0x41, 22, 0, 0x02800, {}},
    {255, 22, 0, 0x7F800, {}},
    {256, 22, 0, 0x00000, {124}},
    {-1, 22, 0, 0x7F800, {124}},
    // 10-bit: also bits 9..8 -> 10:9; the rules read the low 16 bits.
    {1023, 23, 0, 0x7FE00, {}},
    {1024, 23, 0, 0x00000, {132}},
    {-1, 23, 0, 0x7FE00, {132}},
    {0x10005, 23, 0, 0x0A000, {}},
    {-512, 24, 0, 0x00400, {}},
    {511, 24, 0, 0x7FA00, {}},
    {512, 24, 0, 0x00400, {122}},
    {-513, 24, 0, 0x7FA00, {122}},
    {0xFFFF, 24, 0, 0x7FE00, {}},
    // Signed update: half the value in 17:14; +16 stored as 0.
    {-16, 25, 0, 0x20000, {}},
    {-2, 25, 0, 0x3C000, {}},
    {2, 25, 0, 0x04000, {}},
    {14, 25, 0, 0x1C000, {}},
    {16, 25, 0, 0x00000, {}},
    {0, 25, 0, 0x00000, {130}},
    {1, 25, 0, 0x00000, {133}},
    {17, 25, 0, 0x20000, {130, 133}},
    {-17, 25, 0, 0x1C000, {130, 133}},
    {18, 25, 0, 0x24000, {130}},
    // Data offset: half the value in 17:14.
    {30, 26, 0, 0x3C000, {}},
    {31, 26, 0, 0x3C000, {111, 123}},
    {32, 26, 0, 0x00000, {111}},
    {-2, 26, 0, 0x3C000, {111}},
    {1, 26, 0, 0x00000, {123}},
    // Load/store offset: placed as the 8-bit constant, signed.
    {-128, 27, 0, 0x01000, {}},
    {127, 27, 0, 0x7E800, {}},
    {-129, 27, 0, 0x7E800, {127}},
    {128, 27, 0, 0x01000, {127}},
    // Page offset: bits 4..1 -> 17:14, bits 7..5 -> 10:8.
    {0x40, 28, 0, 0x00200, {}},
    {254, 28, 0, 0x3C700, {}},
    {255, 28, 0, 0x3C700, {128, 129}},
    {256, 28, 0, 0x00000, {128}},
    {-2, 28, 0, 0x3C700, {128}},
    // Direct address: 10-bit placement plus bit 10 -> 8; low 16 bits signed.
    {-1024, 29, 0, 0x00100, {}},
    {1023, 29, 0, 0x7FE00, {}},
    {0xFC00, 29, 0, 0x00100, {}},
    {0xFFFF, 29, 0, 0x7FF00, {}},
    {1024, 29, 0, 0x00100, {121}},
    {-1025, 29, 0, 0x7FE00, {121}},
    {0xFBFF, 29, 0, 0x7FE00, {121}},
    {0x10000, 29, 0, 0x00000, {}},
    // Branch offset: target - address, ten bits into 17:8.
    {0x0E00, 30, 0x1000, 0x20000, {}},
    {0x11FF, 30, 0x1000, 0x1FF00, {}},
    {0x1000, 30, 0x1000, 0x00000, {}},
    {0x0DFF, 30, 0x1000, 0x1FF00, {126}},
    {0x1200, 30, 0x1000, 0x20000, {126}},
    {0x1000F, 30, 0x0010, 0x3FF00, {}},    // the target modulo 64K: offset -1
    {0x0005, 30, 0xFFF0, 0x01500, {126}},  // no wrap around the 64K space
    // Long branch: 14-bit offset, bits 9..0 -> 17:8, bits 13..10 -> 7:4;
    // the target taken modulo 64K must lie within -8192..8191 words.
    {0x2FFF, 31, 0x1000, 0x3FF70, {}},
    {0x0000, 31, 0x1000, 0x000C0, {}},     // offset -0x1000
    {0x3000, 31, 0x1000, 0x00080, {141}},  // offset 0x2000 = 8192: one too far
    {0x0000, 31, 0x2000, 0x00080, {}},     // offset -8192 just reaches
    {0x3FFF, 31, 0x2000, 0x3FF70, {}},     // offset 8191 just reaches
    {0x4000, 31, 0x2000, 0x00080, {141}},  // offset 8192
    {0x6000, 31, 0x1000, 0x00040, {141}},  // offset 0x5000 keeps its low 14 bits
    {0x11000, 31, 0x1000, 0x00000, {}},    // the target modulo 64K: offset 0
    // Absolute address: shifted left by 2, unmasked.
    {0, 32, 0, 0x00000, {}},
    {0xFFFF, 32, 0, 0x3FFFC, {}},
    {0x10000, 32, 0, 0x40000, {125}},
    {-1, 32, 0, 0xFFFFFFFC, {125}},
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << "value " << c.value << ", kind " << c.kind << ", address " << c.address;
}

class FieldKinds : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldKinds, PlacesTheValueAndReportsBrokenRules) {
  const FieldCase& c = GetParam();
  Inserted got = insert(c.value, c.kind, c.address, true);
  EXPECT_EQ(got.bits, c.bits) << std::hex << "0x" << got.bits;
  EXPECT_EQ(got.messages, c.messages);
  EXPECT_EQ(got.errors, static_cast<int>(c.messages.size()));
}

TEST_P(FieldKinds, WithoutChecksPlacesTheSameBitsAndReportsNothing) {
  const FieldCase& c = GetParam();
  Inserted got = insert(c.value, c.kind, c.address, false);
  EXPECT_EQ(got.bits, c.bits);
  EXPECT_TRUE(got.messages.empty());
}

TEST_P(FieldKinds, OnlySetsBits) {
  const FieldCase& c = GetParam();
  // Whatever is in the word stays; the field is OR-ed in.
  EXPECT_EQ(insert(c.value, c.kind, c.address, true, 0xFFFFF).bits, 0xFFFFFu | c.bits);
  EXPECT_EQ(insert(c.value, c.kind, c.address, true, 0x80001).bits, 0x80001u | c.bits);
}

std::string field_case_name(const ::testing::TestParamInfo<FieldCase>& info) {
  return "kind" + std::to_string(info.param.kind) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Table, FieldKinds, ::testing::ValuesIn(kCases), field_case_name);

TEST(FieldInsert, EveryEvenDataOffsetPasses) {
  for (int v = 0; v <= 30; v += 2) {
    Inserted got = insert(v, 26, 0, true);
    EXPECT_EQ(got.bits, static_cast<uint32_t>(v / 2) << 14) << v;
    EXPECT_TRUE(got.messages.empty()) << v;
  }
}

TEST(FieldInsert, KindsWithoutAFieldDoNothing) {
  for (int kind : {-1, 8, 9, 13, 14, 19, 33, 34, 100}) {
    for (int32_t v : {0, -1, 0x7FFFFFFF, 12345}) {
      Inserted got = insert(v, kind, 0x1000, true, 0x12345);
      EXPECT_EQ(got.bits, 0x12345u) << "kind " << kind;
      EXPECT_TRUE(got.messages.empty()) << "kind " << kind;
    }
  }
}

TEST(FieldLayout, MasksAreTheFieldBits) {
  const struct {
    int kind;
    uint32_t mask;
  } masks[] = {
      {0, 0xF0},      {1, 0xF0},      {2, 0xF00},     {3, 0xF00},     {4, 0x700},
      {5, 0xF000},    {6, 0x3000},    {7, 0xC000},    {8, 0},         {19, 0},
      {20, 0xF000},   {21, 0xF000},   {22, 0x7F800},  {23, 0x7FE00},  {24, 0x7FE00},
      {25, 0x3C000},  {26, 0x3C000},  {27, 0x7F800},  {28, 0x3C700},  {29, 0x7FF00},
      {30, 0x3FF00},  {31, 0x3FFF0},  {32, 0x3FFFC},  {33, 0},
  };
  for (const auto& m : masks) EXPECT_EQ(field_mask(m.kind), m.mask) << "kind " << m.kind;
}

// Every value a field accepts reads back unchanged from the bits it set, and
// sets no bit outside the field.
TEST(FieldLayout, AcceptedValuesReadBack) {
  const struct {
    int kind;
    int32_t lo, hi, step;
    uint32_t address;
  } ranges[] = {
      {0, 0, 15, 1, 0},        {1, 16, 31, 1, 0},       {2, 0, 15, 1, 0},
      {3, 16, 31, 1, 0},       {4, 8, 15, 1, 0},        {5, 0, 15, 1, 0},
      {6, 4, 7, 1, 0},         {7, 20, 23, 1, 0},       {20, 0, 15, 1, 0},
      {21, 0, 15, 1, 0},       {22, 0, 255, 1, 0},      {23, 0, 1023, 1, 0},
      {24, -512, 511, 1, 0},   {25, -16, -2, 2, 0},     {25, 2, 16, 2, 0},
      {26, 0, 30, 2, 0},       {27, -128, 127, 1, 0},   {28, 0, 254, 2, 0},
      {29, -1024, 1023, 1, 0}, {30, 0x0E00, 0x11FF, 1, 0x1000},
      {31, 0, 0x2FFF, 1, 0x1000}, {32, 0, 65535, 1, 0},
  };
  for (const auto& r : ranges) {
    for (int32_t v = r.lo; v <= r.hi; v += r.step) {
      Inserted got = insert(v, r.kind, r.address, true);
      ASSERT_TRUE(got.messages.empty()) << "kind " << r.kind << " value " << v;
      ASSERT_EQ(got.bits & ~field_mask(r.kind), 0u) << "kind " << r.kind << " value " << v;
      ASSERT_EQ(field_extract(got.bits, r.kind, r.address), v) << "kind " << r.kind;
    }
  }
}

}  // namespace
}  // namespace vorn
