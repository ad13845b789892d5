// The direct operand parse against the grammar's engine: every operand
// format, every operator and every report of an operand field, then every
// short sequence of tokens. Each field must leave the engine's record,
// reports and scanner state; the table also says which fields the direct
// parse takes itself, so that the common shapes do not slip back to the
// engine unnoticed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse_agreement.h"

using namespace vorn;

namespace {

struct Case {
  const char* field;
  bool direct;             // the direct parse takes it (in the second pass)
  std::vector<int> reports;  // message numbers the second pass's parse gives
  bool dsp = false;
};

void check_case(const Case& c) {
  const FieldSymbols symbols = agreement_symbols();
  for (int kind = 0; kind < kAgreementPassKinds; ++kind) {
    const Agreement a = check_agreement(c.field, c.dsp, symbols, agreement_rules(kind));
    EXPECT_EQ(a.difference, "") << "field '" << c.field << "' pass kind " << kind;
    if (kind == 0) {
      EXPECT_EQ(a.direct_accepted, c.direct) << "field '" << c.field << "'";
      std::vector<int> numbers;
      for (const ErrorList::Entry& e : a.reports) numbers.push_back(e.number);
      EXPECT_EQ(numbers, c.reports) << "field '" << c.field << "'";
    }
  }
}

}  // namespace

// One field of each format, and the shapes next to them that the direct
// parse leaves to the engine.
TEST(DirectParse, EveryFormat) {
  const Case cases[] = {
      {"", true, {}},
      {"   ; comment", true, {}},
      {"1, 2, 3", true, {}},
      {"1, a, 3, b, 5, 6", true, {}},
      {"\"text\"", true, {}},
      {"\"\"", true, {}},
      {"5", true, {}},
      {"a, t", true, {}},
      {"1b, f", true, {}},
      {"1, 2", true, {}},
      {"r7", true, {}},
      {"rf", true, {}},
      {"base", true, {}},
      {"dsp", true, {}},
      {"r1, r9", true, {}},
      {"r1, r2, r3", true, {}},
      {"r1, cc", true, {}},
      {"r1, u0", true, {}},
      {"ia, r2", true, {}},
      {"3, r2", true, {}},
      {"a, r2, r3", true, {}},
      {"1, sa", true, {}},
      {"r4, 17", true, {}},
      {"(r8), r1", true, {}},
      {"r1, (rf)", true, {}},
      {"(r9)+, r1", true, {}},
      {"r1, (r9)+", true, {}},
      {"-(ra), r1", true, {}},
      {"r1, -(ra)", true, {}},
      {"(rb)*, r1", true, {}},
      {"r1, (rb)*", true, {}},
      {"(127, r8), r1", true, {}},
      {"r1, (-4, r8)", true, {}},
      {"(a + 1, r8), r1", true, {}},
      {"(r3, r9), r4", true, {}},
      {"r4, (r0, rf)", true, {}},
      {"(r9)+, \"r1-r3\"", true, {}},
      {"\"r1-r3\", (r9)+", true, {}},
      {"-(r9), \"r1\"", true, {}},
      {"\"r1\", -(r9)", true, {}},
      {"(8, r9), r1, r2", true, {}},
      // Shapes of the DSP set and others the engine parses.
      {"(r9, u1)*, r1, r2", true, {}, true},
      {"(r9, u0)*, r1, r2", true, {}},
      {"(r9, 4)*, r1, r2", true, {}},
      {"(rf, -(a + 1))*, r1, r2", true, {}},
      {"(5), r1", true, {}},
      {"(a) + 1", true, {}},
      {"(a + 1) * 2, r1", true, {}},
      {"(-(3), r9), r1", true, {}},
      {"-(5)", true, {}},
      {"-(5) * 2", false, {}},
      {"~a", true, {}},
      {"~a + b, r1", true, {}},
      {"a * ~b + 1", true, {}},
      // Shapes the engine parses.
      {"(r9, u1)*, r1", false, {59}, true},
      {"(r9, ra), r1", false, {52}},
      {"(r9, r10), r1", false, {113, 54}},  // r10 is a symbol
      {"+a", false, {}},
  };
  for (const Case& c : cases) check_case(c);
}

// Every operator, alone and beside each other one, with the values the
// grammar's precedence gives.
TEST(DirectParse, EveryOperator) {
  const char* ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", ">>", "<<"};
  for (const char* x : ops) {
    check_case({(std::string("7 ") + x + " 3").c_str(), true, {}});
    check_case({(std::string("a") + x + "b, r1").c_str(), true, {}});
    check_case({(std::string("-a ") + x + " b").c_str(), std::string(x) != "*" && std::string(x) != "/" &&
                                                            std::string(x) != "%", {}});
    for (const char* y : ops) {
      const std::string field = std::string("100 ") + x + " 6 " + y + " 2 " + x + " 1";
      check_case({field.c_str(), true, {}});
    }
  }
  // Values at the edges of 32 bits.
  const Case cases[] = {
      {"min / neg", true, {}},
      {"min % neg", true, {}},
      {"big + 1, r1", true, {}},
      {"1 << 33", true, {}},
      {"neg >> 31", true, {}},
      {"0 - min", true, {}},
      {"-min", true, {}},
      {"- 5, - a", true, {}},
      {"a - -b", true, {}},
      {"a * -b + 1", true, {}},
      {"a - -b * 2", false, {}},
      {"0x7fffffff * 0xffff", true, {}},
      {"'a' + 1", false, {}},  // a first character constant goes to the engine
      {"1 + 'a', r1", true, {}},
      {"1f - 1b", false, {113}},
      {"2b - 1b", true, {}},
  };
  for (const Case& c : cases) check_case(c);
}

// The deepest nests the direct parse takes, each level holding the
// longest chain of operators that wait for their right operand: the
// engine's stack holds them without a report; one level more is the
// engine's.
TEST(DirectParse, DeepestNests) {
  const std::string w = "a | b ^ a & b << 1 + 2 * ";
  const std::string deep = w + "(" + w + "5)";
  check_case({("(r9, " + deep + ")*, r1, r2").c_str(), true, {}});
  check_case({("(" + deep + ", r9), r1, r2").c_str(), true, {}});
  check_case({("r1, (" + w + "~" + w + "5, r9)").c_str(), true, {}});
  check_case({(w + "(" + w + "(" + w + "5)), " + w + "1, 2").c_str(), true, {}});
  check_case({("r1, " + w + "(" + w + "(" + w + "5))").c_str(), true, {}});
  check_case({("1, 2, 3, " + w + "-(" + w + "~" + w + "5)").c_str(), true, {}});
  check_case({(w + "(" + w + "(" + w + "(" + w + "5))), 1").c_str(), false, {107}});
  check_case({"((((5)))), r1", false, {}});
}

// Every report an operand field can give: the direct parse declines each
// and the engine gives it.
TEST(DirectParse, EveryReport) {
  std::string long_name(90, 'n');
  std::string long_string = "\"" + std::string(300, 's') + "\"";
  std::string many;
  for (int i = 0; i < 33; ++i) many += (i ? ", " : "") + std::to_string(i);
  const Case cases[] = {
      {"\"open", false, {2}},
      {long_string.c_str(), false, {3}},
      {long_name.c_str(), false, {4, 113}},
      {"'a", false, {6}},
      {"\"a\\q\"", false, {7}},
      {"r1, @", false, {0, 37}},
      {"5 +", false, {35}},
      {"(5", false, {35}},
      {"r1, r2, ", false, {37}},
      {"(r9, 5", false, {52}},
      {"(r9, u1 r1", false, {53}, true},
      {"(r9, u1) r1", false, {54}, true},
      {"r1 r2", false, {59}},
      {"(r9), ", false, {59}},
      {")", false, {59}},
      {many.c_str(), false, {120}},
      {"undefined", false, {113}},
      {"1f", false, {113}},
      {"12f + 1", false, {113}},
      {"a / zero", false, {135}},
      {"a % zero, r1", false, {135}},
  };
  for (const Case& c : cases) check_case(c);
}

// Every sequence of up to four tokens from a set that covers the operand
// shapes, and longer ones over the tokens that make their structure: the
// three parses agree on each, in every pass.
TEST(DirectParse, EveryShortTokenSequence) {
  const FieldSymbols symbols = agreement_symbols();
  const std::vector<std::string> all = {"r1", "r9", "cc", "u0", "t", "base", "5", "a", "undef", "1f",
                                        "1b", "12f", "\"s\"", "(", ")", ",", "+", "-", "*", "/",
                                        "&", ">>", "~", "@"};
  const std::vector<std::string> structure = {"r1", "r9", "u1", "5", "a", "(", ")", ",", "+", "-", "*"};
  auto run = [&](const std::vector<std::string>& alphabet, int max_length, int kinds, bool dsp) {
    std::vector<size_t> pick;
    for (int length = 1; length <= max_length; ++length) {
      pick.assign(length, 0);
      for (;;) {
        std::string field;
        for (size_t i : pick) field += alphabet[i] + " ";
        for (int kind = 0; kind < kinds; ++kind) {
          const Agreement a = check_agreement(field, dsp, symbols, agreement_rules(kind));
          ASSERT_EQ(a.difference, "") << "field '" << field << "' pass kind " << kind;
        }
        size_t i = 0;
        while (i < pick.size() && ++pick[i] == alphabet.size()) pick[i++] = 0;
        if (i == pick.size()) break;
      }
    }
  };
  run(all, 4, 2, false);
  run(structure, 5, kAgreementPassKinds, true);
}
