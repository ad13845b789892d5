#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/diagnostics.h"

using namespace vorn;

namespace {

struct Fixture {
  OutBuf console, log;
  uint32_t lines = 12;
  std::string sfname = "prog.s";
  Diagnostics d;
  Fixture() {
    d.console = &console;
    d.logfp = &log;
    d.lines = &lines;
    d.sfname = &sfname;
  }
};

}  // namespace

TEST(Diagnostics, FullReportGoesToLogAndConsoleAlike) {
  Fixture f;
  f.d.errors = 2;
  f.d.p_error(59, "r17", 255);
  const char* want =
      "#3 error(59) in line 12 of file: prog.s\n"
      "  syntax error: illegal operand field syntax\n"
      "  r17\n"
      "\n";
  EXPECT_EQ(f.log.str(), want);
  EXPECT_EQ(f.console.str(), want);
  EXPECT_EQ(f.d.errors, 3);
  EXPECT_EQ(f.d.eflag, 0);
}

TEST(Diagnostics, FlagSetsInUse) {
  struct Case {
    int number;
    const char* text;
    int flags;
    const char* console;
    const char* log;
  };
  const Case cases[] = {
      // Console only, no headline: errors outside the passes.
      {101, nullptr, 67, "  missing or too many arguments\n\n", ""},
      {105, "x.s", 67, "  can not open source-file\n  x.s\n\n", ""},
      // No headline, so the number does not show.
      {100, nullptr, 99, "  can not open log-file\n\n", ""},
      // Code-file errors: number but neither line nor file.
      {134, "p.cod", 231, "#1 error(134)\n  can not open code-file\n  p.cod\n\n",
       "#1 error(134)\n  can not open code-file\n  p.cod\n\n"},
      // The two blanks of message 77 are kept.
      {77, nullptr, 255, "#1 error(77) in line 12 of file: prog.s\n  syntax error:  '+' expected\n\n",
       "#1 error(77) in line 12 of file: prog.s\n  syntax error:  '+' expected\n\n"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.d.p_error(c.number, c.text, c.flags);
    EXPECT_EQ(f.console.str(), c.console) << c.number;
    EXPECT_EQ(f.log.str(), c.log) << c.number;
    EXPECT_EQ(f.d.errors, 1) << c.number;
    EXPECT_EQ(f.d.eflag, 0) << c.number;
  }
}

TEST(Diagnostics, WarningWithoutErrorBitCountsAsWarning) {
  Fixture f;
  f.d.p_error(5, nullptr, 0xFF & ~pe_error);
  EXPECT_EQ(f.d.warnings, 1);
  EXPECT_EQ(f.d.errors, 0);
  EXPECT_EQ(f.d.eflag, 1);
  EXPECT_EQ(f.log.str().rfind("#1 warning(5) in line 12", 0), 0u);
}

TEST(Diagnostics, HeadlineCutsLongFileNameAt82Characters) {
  Fixture f;
  f.sfname = std::string(200, 'n');
  f.d.p_error(33, "tok", 255);
  std::string head = f.log.str().substr(0, f.log.str().find('\n'));
  EXPECT_EQ(head.size(), 82u);
  EXPECT_EQ(head.rfind("#1 error(33) in line 12 of file: nnn", 0), 0u);
  // The text lines are never cut.
  Fixture g;
  std::string long_text(300, 't');
  g.d.p_error(33, long_text.c_str(), 255);
  EXPECT_NE(g.log.str().find("  " + long_text + "\n"), std::string::npos);
}

TEST(Diagnostics, CountContinuesAcrossReports) {
  Fixture f;
  f.d.p_error(33, nullptr, 255);
  f.d.p_error(61, nullptr, 255);
  EXPECT_NE(f.log.str().find("#2 error(61)"), std::string::npos);
}

TEST(Diagnostics, NumberPastTheTableIsFlaggedAndReportGoesOn) {
  Fixture f;
  f.d.p_error(kLastMessage + 1, "x", 255);
  std::string want_guard =
      "error number > " + std::to_string(kLastMessage) + " (" + std::to_string(kLastMessage + 1) + ")\n";
  EXPECT_EQ(f.console.str().rfind(want_guard, 0), 0u);
  EXPECT_NE(f.log.str().find("\n  \n  x\n\n"), std::string::npos);
  EXPECT_EQ(f.d.errors, 1);
}

TEST(Diagnostics, MessageTableTexts) {
  EXPECT_STREQ(lerror[0], "lexical error: illegal first character of token");
  EXPECT_STREQ(lerror[5], "lexical error: ambigious keyword, supply more characters");
  EXPECT_STREQ(lerror[6], "lexical error: illegal character constat format");
  EXPECT_STREQ(lerror[29], "lexical error: ");
  EXPECT_STREQ(lerror[35], "syntax error: ");
  EXPECT_STREQ(lerror[78], lerror[71]);
  EXPECT_STREQ(lerror[99], "syntax error: ");
  EXPECT_STREQ(lerror[133], "odd signed update AU5S, must be even");
  EXPECT_STREQ(lerror[134], "can not open code-file");
  EXPECT_STREQ(lerror[135], "division by zero");
  EXPECT_STREQ(lerror[136], "output file would overwrite the source file");
  EXPECT_STREQ(lerror[137], "error writing code-file");
  for (int i = 0; i <= kLastMessage; ++i) {
    ASSERT_NE(lerror[i], nullptr) << i;
    if (i < 30) {
      EXPECT_EQ(std::strncmp(lerror[i], "lexical error: ", 15), 0) << i;
    }
    if (i >= 30 && i < 100) {
      EXPECT_EQ(std::strncmp(lerror[i], "syntax error: ", 14), 0) << i;
    }
  }
}

TEST(DigitRoutines, WidthRules) {
  struct Case {
    uint32_t value;
    int width;
    const char* dec;
    const char* hex;
  };
  const Case cases[] = {
      {0, 0, "0", "0"},
      {7, 4, "0007", "0007"},
      {1234, 2, "34", "D2"},
      {43, 8, "00000043", "0000002B"},
      {300, 2, "00", "2C"},
      {4294967295u, 0, "4294967295", "FFFFFFFF"},
      {5, -1, "", ""},
  };
  for (const Case& c : cases) {
    char buf[16];
    char* end = putint(c.value, buf, c.width);
    EXPECT_STREQ(buf, c.dec);
    EXPECT_EQ(end, buf + std::strlen(c.dec));
    puthex(c.value, buf, c.width);
    EXPECT_STREQ(buf, c.hex);
    OutBuf o1, o2;
    fputint(c.value, o1, c.width);
    fputhex(c.value, o2, c.width);
    EXPECT_EQ(o1.str(), c.dec);
    EXPECT_EQ(o2.str(), c.hex);
  }
}
