// The symbol table's index: every name found again after the index has grown
// many times, define() agreeing with find + add, creation
// order kept, long names looked up whole and entered cut; the generated
// names of numeric local labels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "symbols/symtab.h"

namespace vorn {
namespace {

std::string name_of(int i) {
  // Short and long names, sorted-looking and case-differing ones.
  std::string s;
  switch (i % 4) {
    case 0: s.append("L").append(std::to_string(1000000 + i)); break;
    case 1: s.append("loop_").append(std::to_string(i)).append("_of_a_longer_function_name"); break;
    case 2: s.append("x").append(std::to_string(i)); break;
    default: s.append("X").append(std::to_string(i - 1)); break;
  }
  return s;
}

TEST(SymbolTable, DefineAndFindAcrossGrowth) {
  SymbolTable t;
  constexpr int kCount = 50000;
  for (int i = 0; i < kCount; ++i) {
    auto [node, created] = t.define(name_of(i));
    ASSERT_TRUE(created) << name_of(i);
    node->value = static_cast<uint32_t>(i);
  }
  EXPECT_EQ(t.symbols(), kCount);
  for (int i = 0; i < kCount; ++i) {
    const Symbol* n = t.find(name_of(i));
    ASSERT_NE(n, nullptr) << name_of(i);
    EXPECT_EQ(n->value, static_cast<uint32_t>(i));
    EXPECT_EQ(t.name(*n), name_of(i));
    EXPECT_EQ(&t.nodes()[static_cast<size_t>(i)], n) << "creation order";
    auto [again, created] = t.define(name_of(i));
    EXPECT_FALSE(created);
    EXPECT_EQ(again, n);
  }
  EXPECT_EQ(t.find("l1000000"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(t.find(""), nullptr);
  EXPECT_EQ(t.symbols(), kCount);
}

TEST(SymbolTable, LongNamesAreFoundWholeAndEnteredCut) {
  SymbolTable t;
  const std::string stem(SymbolTable::kNameMax, 'a');
  auto [first, created] = t.define(stem + "tail");
  EXPECT_TRUE(created);
  EXPECT_EQ(t.name(*first), stem);
  // The whole long name is not in the table (only its first 81
  // characters), so defining it again makes another node of the cut name,
  // as a lookup followed by an allocation would.
  EXPECT_EQ(t.find(stem + "tail"), nullptr);
  EXPECT_TRUE(t.define(stem + "tail").second);
  EXPECT_EQ(t.symbols(), 2);
  EXPECT_FALSE(t.define(stem).second);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The generated names of numeric local labels, of the source and of a macro
// expansion: four digits at least, as many as the number needs beyond, and
// the reference before the first definition ("000/").
TEST(LocalLabelNames, OfTheSourceAndOfAnExpansion) {
  struct Case {
    int digit;
    int64_t expansion;  // -1: a label of the source
    int32_t number;
    const char* name;
  };
  const Case cases[] = {
      {1, -1, 0, "L1I0000"},           {9, -1, 42, "L9I0042"},
      {0, -1, 9999, "L0I9999"},        {3, -1, 10000, "L3I10000"},
      {1, -1, -1, "L1I000/"},          {1, 0, 0, "L1M0I0000"},
      {2, 7, 3, "L2M7I0003"},          {5, 1234, 10001, "L5M1234I10001"},
      {4, 12, -1, "L4M12I000/"},
      {9, 4294967295, 2147483647, "L9M4294967295I2147483647"},
  };
  for (const Case& c : cases) {
    char buf[kLocalLabelNameMax + 1];
    std::memset(buf, '#', sizeof buf);
    if (c.expansion < 0) {
      local_label_name(c.digit, c.number, buf);
    } else {
      local_label_name_in(c.digit, static_cast<uint32_t>(c.expansion), c.number, buf);
    }
    EXPECT_STREQ(buf, c.name);
    EXPECT_LE(std::strlen(buf), kLocalLabelNameMax);
  }
}

}  // namespace
}  // namespace vorn
