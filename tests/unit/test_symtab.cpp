// The symbol table's index: every name found again after the index has grown
// many times, define() agreeing with find + add, creation
// order kept, long names looked up whole and entered cut.
#include <gtest/gtest.h>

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
