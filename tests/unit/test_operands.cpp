// Operand fields: the format and the record a parse leaves (parsed on
// their own), and through real assemblies expression values and which
// syntax error each bad field reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/assembler.h"
#include "parse_support.h"
#include "reports.h"

using namespace vorn;

namespace {

// What a complete run shows from outside: its status, its console text and the numbers found in
// that text.
struct Result {
  int status;
  std::string console;
  std::vector<int> errors;  // message numbers, in report order
};

// Assembles `source` as t.s in an in-memory file system, so the tests touch no disk. The status is
// returned unchecked, because many callers expect errors.
Result assemble(const std::string& source) {
  MemoryFileSystem fs;
  fs.files["t.s"] = source;
  OutBuf console;
  Assembler a(fs, console);
  Result r;
  r.status = a.run_source("t.s");
  r.console = console.str();
  r.errors = report_numbers(r.console);
  return r;
}

// Only the first `register_count` entries belong to the field, so whatever the array holds beyond
// them is left out of the comparison.
std::vector<int> registers(const OperandRecord& rec) {
  return std::vector<int>(rec.registers, rec.registers + rec.register_count);
}
std::vector<int32_t> expressions(const OperandRecord& rec) {
  return std::vector<int32_t>(rec.expressions, rec.expressions + rec.expression_count);
}

}  // namespace

// Every operand format with what the record holds.
TEST(Operands, FormatsAndRecord) {
  struct Case {
    const char* field;
    int format;
    std::vector<int> regs;
    std::vector<int32_t> exprs;
  };
  // Real operand text takes the place of the engine test's token notation, so these rows cover the
  // lexer and the actual actions too. The register numbers agree with that test: cc is 16, id is
  // 31, t is 49.
  const Case cases[] = {
      {"", 0, {}, {}},
      {"1, 2, 3, 4", 1, {}, {1, 2, 3, 4}},
      {"\"abc\"", 2, {}, {}},
      {"5", 3, {}, {5}},
      {"1, t", 4, {49}, {1}},
      {"1, f", 4, {48}, {1}},
      {"1, 2", 5, {}, {1, 2}},
      {"r7", 6, {7}, {}},
      {"base", 6, {32}, {}},
      {"dsp", 6, {33}, {}},
      {"r0, rf", 7, {0, 15}, {}},
      {"r0, r1, r2", 8, {0, 1, 2}, {}},
      {"r3, cc", 9, {3, 16}, {}},
      {"id, r2", 10, {31, 2}, {}},
      {"-5, r3", 11, {3}, {-5}},
      {"5, r3, r4", 12, {3, 4}, {5}},
      {"7, sa", 13, {28}, {7}},
      {"r1, 9", 15, {1}, {9}},
      {"(r9), r2", 16, {9, 2}, {}},
      {"r2, (r9)", 17, {2, 9}, {}},
      {"(ra)+, r3", 18, {10, 3}, {}},
      {"r3, (ra)+", 19, {3, 10}, {}},
      {"-(rb), r4", 20, {11, 4}, {}},
      {"r4, -(rb)", 21, {4, 11}, {}},
      {"(rc)*, r5", 22, {12, 5}, {}},
      {"r5, (rc)*", 23, {5, 12}, {}},
      {"(3, rd), r6", 24, {13, 6}, {3}},
      {"r6, (3, rd)", 25, {6, 13}, {3}},
      {"(r0, ra), r1", 26, {0, 10, 1}, {}},
      {"r1, (r7, re)", 27, {1, 7, 14}, {}},
      {"(r8)+, \"S2\"", 28, {8}, {}},
      {"\"S2\", (r8)+", 29, {8}, {}},
      {"-(r8), \"S2\"", 30, {8}, {}},
      {"\"S2\", -(r8)", 31, {8}, {}},
      {"(r8, u0)*, r2, r3", 32, {8, 20, 2, 3}, {}},
      {"(r9, -2)*, r2, r4", 33, {9, 2, 4}, {-2}},
      {"(5, r9), r1, r2", 34, {9, 1, 2}, {5}},
  };
  for (const Case& c : cases) {
    ParsedField p = parse_field(c.field);
    EXPECT_EQ(p.record.format, c.format) << c.field;
    EXPECT_EQ(registers(p.record), c.regs) << c.field;
    EXPECT_EQ(expressions(p.record), c.exprs) << c.field;
    EXPECT_TRUE(p.errors.entries.empty()) << c.field;
  }
  // The record holds the string without its quotes.
  EXPECT_STREQ(parse_field("\"abc\"").record.text, "abc");
  EXPECT_STREQ(parse_field("(r8)+, \"S2\"").record.text, "S2");
  // A field the pattern refuses still leaves its record: the format check
  // reports it.
  EXPECT_EQ(assemble("        jump 1, 2\n").errors, std::vector<int>{119});
}

TEST(Operands, DspRegistersAreKeywordsOnlyUnderTheDspSet) {
  ParsedField dsp = parse_field("(r8, u1)*, r2, r3", true);
  EXPECT_EQ(dsp.record.format, 32);
  EXPECT_EQ(registers(dsp.record), (std::vector<int>{8, 21, 2, 3}));
  ParsedField ae = parse_field("ae3, r1", true);
  EXPECT_EQ(ae.record.format, 10);
  EXPECT_EQ(registers(ae.record), (std::vector<int>{27, 1}));
  // Under the base set "u1" is an identifier, so the field is no update form.
  MapSymbols u1;
  // The symbol needs a value here so that "u1" can be evaluated as an ordinary expression. The
  // field then has format 33 with the expression 4, where the DSP set gave format 32 with register
  // 21.
  u1.values["u1"] = 4;
  ParsedField base = parse_field("(r8, u1)*, r2, r3", false, u1);
  EXPECT_EQ(base.record.format, 33);
  EXPECT_EQ(expressions(base.record), std::vector<int32_t>{4});
  // In a real run it is an undefined symbol there.
  Result run = assemble("        jump (r8, u1)*, r2, r3\n");
  EXPECT_EQ(run.errors, std::vector<int>{119});
}

TEST(Operands, ExpressionValues) {
  struct Case {
    const char* expr;
    int32_t value;
  };
  // The edge rows show 32-bit wrapping: 65536*65536 is 2^32 and leaves 0. "1<<33" gives 2, as the
  // count is taken modulo 32 and 33 becomes 1. Right shift brings in zeros, so 0x80000000>>31 is
  // 1, not -1. A remainder takes the sign of the dividend: -7%2 is -1 and 7%-2 is 1. The most
  // negative number divided by -1 gives itself, with remainder 0.
  const Case cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"-2*3", -6},
      {"-2+3", 1},
      {"10-3-2", 5},
      {"6&3|8", 10},
      {"8|6&3", 10},
      {"5^6&3", 7},
      {"1<<2+1", 8},
      {"-8>>1", 2147483644},
      {"-7/2", -3},
      {"-7%2", -1},
      {"7%-2", 1},
      {"~1+2", ~3},
      {"~0", -1},
      {"+5", 5},
      {"1<<33", 2},
      {"0x80000000>>31", 1},
      {"0x7FFFFFFF+1", INT32_MIN},
      {"65536*65536", 0},
      {"(0-0x7FFFFFFF-1)/(0-1)", INT32_MIN},
      {"(0-0x7FFFFFFF-1)%(0-1)", 0},
      {"'A'+1", 66},
      {"0b101*0x10", 80},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.files["v.s"] = std::string("        .data\n        .long ") + c.expr + "\n";
    OutBuf console;
    Assembler a(fs, console);
    // Asserted so that the code file is read only after a run that succeeded.
    ASSERT_EQ(a.run_source("v.s"), 0) << c.expr;
    const uint32_t v = static_cast<uint32_t>(c.value);
    char want[64];
    // The low byte comes first. For "1+2*3" the expected line is "D-00000000 04  07 00 00 00", and
    // it must be the entire code file.
    std::snprintf(want, sizeof want, "D-00000000 04  %02X %02X %02X %02X\n", v & 0xFF, (v >> 8) & 0xFF,
                  (v >> 16) & 0xFF, v >> 24);
    EXPECT_EQ(fs.files.at("v.cod"), want) << c.expr;
  }
}

namespace {

// The value a `.long` of `expr` stores, from the code file; the status of
// the run is checked too.
int32_t long_value(const std::string& expr, const std::string& before = "") {
  // Lines in `before` come ahead of the data section, so they can define symbols or labels but
  // should emit no data: the lookup below expects the long at data address 0 in a record of four
  // bytes.
  MemoryFileSystem fs;
  fs.files["v.s"] = before + "        .data\n        .long " + expr + "\n";
  OutBuf console;
  Assembler a(fs, console);
  EXPECT_EQ(a.run_source("v.s"), 0) << expr << "\n" << console.str();
  // Indexing creates an empty entry if the run wrote no code file, so the search below fails in an
  // orderly way.
  const std::string& cod = fs.files["v.cod"];
  const size_t at = cod.find("D-00000000 04  ");
  // No case in these tests expects this number, so a missing data line shows up as a mismatch.
  if (at == std::string::npos) return INT32_MIN + 12345;
  // The prefix is 15 characters long, and four two-digit bytes with three spaces between them take
  // 11.
  const std::string bytes = cod.substr(at + 15, 11);
  uint32_t v = 0;
  // Runs from the last byte to the first because the low byte is stored first: "07 00 00 00"
  // builds up to 7. Each byte starts at a multiple of 3.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint32_t>(std::stoul(bytes.substr(3 * i, 2), nullptr, 16));
  return static_cast<int32_t>(v);
}

}  // namespace

TEST(Operands, ComparisonAndLogicalValues) {
  struct Case {
    const char* expr;
    int32_t value;
  };
  // The results are exactly 0 or 1, whatever the operands: "0 || -3" is 1, and "0x100 && 0x100" is
  // 1 where a bitwise "&" would give 0x100. Comparisons are signed, unlike the right shift.
  const Case cases[] = {
      {"3 == 3", 1},       {"3 == 4", 0},         {"3 != 4", 1},           {"3 != 3", 0},
      {"2 < 3", 1},        {"3 < 3", 0},          {"3 <= 3", 1},           {"4 <= 3", 0},
      {"4 > 3", 1},        {"3 > 3", 0},          {"3 >= 3", 1},           {"2 >= 3", 0},
      // Signed 32-bit: 0xFFFFFFFF is -1, 0x80000000 the most negative.
      {"-1 < 0", 1},       {"0xFFFFFFFF < 0", 1}, {"0x80000000 < 0x7FFFFFFF", 1},
      {"0x7FFFFFFF > 0x80000000", 1},              {"-5 >= -5", 1},         {"-6 >= -5", 0},
      {"5 && 7", 1},       {"5 && 0", 0},         {"0 && 7", 0},           {"0 || 0", 0},
      {"0 || -3", 1},      {"8 || 0", 1},         {"0x100 && 0x100", 1},
      {"!0", 1},           {"!1", 0},             {"!-1", 0},              {"!!7", 1},
      {"!(3 - 3)", 1},     {"!'A'", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(long_value(c.expr), c.value) << c.expr;
}

// Each expression against the same one with the brackets where the levels
// put them: || < && < | < ^ < & < == != < < <= > >= < >> << < + - < * / %,
// and ! on the operand right after it.
TEST(Operands, ComparisonAndLogicalPrecedence) {
  struct Case {
    const char* plain;
    const char* bracketed;
    int32_t value;
  };
  // Many rows are picked so that the wrong grouping gives another value. "6 ^ 3 == 3" is 6 ^ 1, or
  // 7, but would be 0 if "^" came first; "3 > 2 > 1" is 1 > 1, or 0. "~0 == -1" is ~(0 == -1), or
  // -1, because "~" takes in everything after it, while "!" takes only the next operand.
  const Case cases[] = {
      {"1 || 0 && 0", "1 || (0 && 0)", 1},
      {"0 && 0 || 1", "(0 && 0) || 1", 1},
      {"2 && 1 | 4", "2 && (1 | 4)", 1},
      {"0 | 1 && 0", "(0 | 1) && 0", 0},
      {"1 | 2 == 2", "1 | (2 == 2)", 1},
      {"6 ^ 3 == 3", "6 ^ (3 == 3)", 7},
      {"4 & 12 != 0", "4 & (12 != 0)", 0},
      {"1 == 2 < 3", "1 == (2 < 3)", 1},
      {"0 != 1 > 2", "0 != (1 > 2)", 0},
      {"1 < 2 == 1", "(1 < 2) == 1", 1},
      {"3 == 3 == 1", "(3 == 3) == 1", 1},
      {"1 < 2 < 3", "(1 < 2) < 3", 1},
      {"3 > 2 > 1", "(3 > 2) > 1", 0},
      {"1 << 2 > 3", "(1 << 2) > 3", 1},
      {"8 >> 1 <= 4", "(8 >> 1) <= 4", 1},
      {"2 + 3 == 5", "(2 + 3) == 5", 1},
      {"2 * 3 >= 6", "(2 * 3) >= 6", 1},
      {"-1 < 0", "(-1) < 0", 1},
      {"-2 + 3 == 1", "((-2) + 3) == 1", 1},
      {"!0 + 1", "(!0) + 1", 2},
      {"!1 == 0", "(!1) == 0", 1},
      {"!2 * 5", "(!2) * 5", 0},
      {"~0 == -1", "~(0 == -1)", -1},
      {"1 && 2 || 0 && 5", "(1 && 2) || (0 && 5)", 1},
  };
  for (const Case& c : cases) {
    // Both spellings are checked against the number, not against each other. If only the plain one
    // fails, the precedence is at fault; if both fail, the operators are.
    EXPECT_EQ(long_value(c.plain), c.value) << c.plain;
    EXPECT_EQ(long_value(c.bracketed), c.value) << c.bracketed;
  }
}

TEST(Operands, CurrentAddressAndDefined) {
  // "." is the line's own address: a text word address, a data byte address.
  {
    MemoryFileSystem fs;
    fs.files["h.s"] = "        .data\n        .byte 1, 2, 3\n        .long .\n        .byte .\n";
    OutBuf console;
    Assembler a(fs, console);
    ASSERT_EQ(a.run_source("h.s"), 0) << console.str();
    // Three bytes put the long at address 3, so it stores 03 00 00 00. It fills addresses 3 to 6,
    // and the last byte stores 07. The long is not moved to an aligned address.
    EXPECT_NE(fs.files["h.cod"].find("D-00000000 08  01 02 03 03 00 00 00 07\n"), std::string::npos)
        << fs.files["h.cod"];
  }
  EXPECT_EQ(long_value(". + 4"), 4);  // the first data line: address 0
  Result bral = assemble("        stop\n        bral .\n        bral . - 1\n");
  EXPECT_EQ(bral.status, 0) << bral.console;
  // defined(NAME): above the line only, in both passes; "defined" alone is
  // still a name.
  EXPECT_EQ(long_value("defined(A)", "        .set A, 1\n"), 1);
  // An unknown name inside `defined` is simply 0. `long_value` also expects status 0, so it must
  // not be reported as undefined.
  EXPECT_EQ(long_value("defined(B)", "        .set A, 1\n"), 0);
  // A label above the line counts as much as a `.set` symbol: 1 * 10 + 0.
  EXPECT_EQ(long_value("defined(L) * 10 + defined(M)", "L:\n"), 10);
  EXPECT_EQ(long_value("defined(LATER)") + 0, 0);
  EXPECT_EQ(long_value("defined + 1", "        .set defined, 4\n"), 5);
}

TEST(Operands, DefinedSeesOnlyWhatStandsAbove) {
  // A label further down is known in pass 2, and still counts as not
  // defined here.
  MemoryFileSystem fs;
  fs.files["d.s"] =
      "        .data\n"
      "        .byte defined(late), defined(early)\n"
      "early:\n"
      "        .byte defined(late), defined(early)\n"
      "late:\n";
  OutBuf console;
  Assembler a(fs, console);
  ASSERT_EQ(a.run_source("d.s"), 0) << console.str();
  // The first pair is 00 00, as neither label has been reached. At the second pair only `early`
  // stands above, giving 00 01. If the second pass used its full symbol table, all four bytes
  // would be 01.
  EXPECT_NE(fs.files["d.cod"].find("D-00000000 04  00 00 00 01\n"), std::string::npos) << fs.files["d.cod"];
}

TEST(Operands, ComparisonSyntaxErrors) {
  struct Case {
    const char* field;
    int first_error;
  };
  // A missing operand gives 35. In "5 = 5" and "5 =< 5" a complete expression is followed by
  // something that cannot continue it, which gives 59.
  const Case cases[] = {
      {"5 ==", 35}, {"5 !=", 35}, {"5 <", 35},         {"5 <=", 35},     {"5 >", 35},
      {"5 >=", 35}, {"5 &&", 35}, {"5 ||", 35},        {"!", 35},        {"defined(", 35},
      {"defined(5)", 35},         {"defined(a", 35},   {"5 = 5", 59},    {"5 =< 5", 59},
  };
  for (const Case& c : cases) {
    Result r = assemble(std::string("        .data\n        .long ") + c.field + "\n");
    ASSERT_FALSE(r.errors.empty()) << c.field;
    EXPECT_EQ(r.errors.front(), c.first_error) << c.field << "\n" << r.console;
  }
}

TEST(Operands, DivisionByZeroIsZeroAndReportedInPass2Only) {
  Result r = assemble("        .data\n        .long 7/0, 7%0\n");
  // Two reports for two divisions. If the first pass reported as well, there would be four.
  EXPECT_EQ(r.errors, (std::vector<int>{135, 135}));
  EXPECT_NE(r.console.find("#1 error(135) in line 2 of file: t.s\n  division by zero\n\n"), std::string::npos);
  // A divisor that is a forward reference is 0 in pass 1 only: no report.
  Result fwd = assemble("        .data\n        .long 8/n\nn:\n        .byte 1\n");
  // In the second pass `n` is 4, the address after the four bytes of the long, so the division is
  // an ordinary 8/4.
  EXPECT_EQ(fwd.status, 0) << fwd.console;
}

TEST(Operands, LocalReferencePastNineIsUndefined) {
  Result r = assemble("        bral 12f\n");
  EXPECT_EQ(r.errors, (std::vector<int>{113}));
  // The report names the reference as it was written, number and letter together, so "12f" is read
  // as one token even though it can never resolve.
  EXPECT_NE(r.console.find("  pass 2 undefined symbol\n  12f\n"), std::string::npos);
  Result b = assemble("        bral 10b\n");
  EXPECT_NE(b.console.find("  pass 2 undefined symbol\n  10b\n"), std::string::npos);
}

TEST(Operands, SyntaxErrorNumbers) {
  struct Case {
    const char* field;
    int first_error;
  };
  const Case cases[] = {
      {"5 +", 35},         {"(5", 35},          {"(r8", 35},         {"(5, r8", 52},
      {"(r0, r8", 52},     {"(r8, r9)", 52},    {"(r8, 5", 52},      {"(r8, u0", 53},
      {"(r8, u0)", 54},    {"(r8, 5)", 54},     {"r0, r1, 5", 37},   {"cc, 5", 37},
      {"5, r0, 7", 37},    {"(r8), 5", 59},     {"(r8)+, 5", 59},    {"r0 r1", 59},
      {"5 5", 59},         {"(r8, r9), r1", 52}, {"r0,", 37},
  };
  for (const Case& c : cases) {
    Result r = assemble(std::string("        ldsh ") + c.field + "\n");
    // Asserted because `front` needs at least one entry. Only the first number is compared; the
    // format check may add others after the syntax error.
    ASSERT_FALSE(r.errors.empty()) << c.field;
    EXPECT_EQ(r.errors.front(), c.first_error) << c.field;
  }
  // "cc, 5" still yields format 10 with one register.
  ParsedField cc = parse_field("cc, 5");
  // After the error the record still has a format that normally comes with two registers, but
  // holds just one. Code that reads the second must go by `register_count`, not by the format.
  EXPECT_EQ(cc.record.format, 10);
  EXPECT_EQ(registers(cc.record), std::vector<int>{16});
  EXPECT_EQ(cc.errors.numbers(), std::vector<int>{37});
}

TEST(Operands, SecondErrorOnlyAfterTwoShiftedTokens) {
  // The first ")" starts recovery; the tokens right after it are discarded
  // without a second report.
  Result r = assemble("        jump ) ) )\n");
  EXPECT_EQ(r.errors, std::vector<int>{59});
}

TEST(Operands, AtMost32Expressions) {
  std::string list = "1";
  // Builds 33 expressions, one more than a line may hold.
  for (int i = 2; i <= 33; ++i) list += ", " + std::to_string(i);
  Result r = assemble("        .data\n        .byte " + list + "\n");
  // A single report, although the line is one that both passes read.
  EXPECT_EQ(r.errors, (std::vector<int>{120}));
  EXPECT_NE(r.console.find("  max. number of expressions/line (32) exceeded\n\n"), std::string::npos);
}

TEST(Operands, NestingDepthLimit) {
  // Writes one number inside n pairs of parentheses, the input that uses the most parser stack for
  // its length.
  auto nested = [](int n) {
    return "        .data\n        .byte " + std::string(n, '(') + "1" + std::string(n, ')') + "\n";
  };
  Result ok = assemble(nested(47));
  EXPECT_EQ(ok.status, 0) << ok.console;
  // One pair more than the case above is the first that no longer fits. The engine test finds the
  // same border, 47 against 48 pairs, with a stack of 50 entries.
  Result deep = assemble(nested(48));
  EXPECT_EQ(deep.errors.front(), 107);
  EXPECT_NE(deep.console.find("  stack overflow, line-parser aborted\n"), std::string::npos);
}

TEST(Operands, IllegalCharacterTokenIsSkipped) {
  Result r = assemble("        .data\n        .byte 1, $ 2\n");
  // Here 0 is the number of a real message, so the list has one entry; an error-free run would
  // leave it empty.
  EXPECT_EQ(r.errors, std::vector<int>{0});
  ParsedField p = parse_field("1, $ 2");
  EXPECT_EQ(p.record.format, 5);  // "1, 2": the "$" was dropped
  EXPECT_EQ(expressions(p.record), (std::vector<int32_t>{1, 2}));
}
