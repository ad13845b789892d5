/*
 * Runs diagnostic reports through a Diagnostics printer and compares what reaches two in-memory
 * buffers, console and log, character by character. Each report carries a message number, an
 * optional text and a set of flag bits; the bits choose which parts are printed, where they go,
 * and whether the report counts as an error or a warning. The counts live in the printer and feed
 * the "#n" of the headline, so a test that expects "#1" needs a fresh fixture. The last test
 * checks the message table directly, without a printer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diag/diagnostics.h"
#include "diag/messages.h"

using namespace vorn;

namespace {

// A printer with a console and a log, and the place reports are about.
struct Fixture {
  // Declared before d, which is given their addresses: they are constructed first and destroyed
  // last.
  OutBuf console, log;
  std::string file = "prog.s";
  uint32_t line = 12;
  Diagnostics d{&console, &log};
  void report(int number, const char* text, int flags) {
    Report r;
    r.number = number;
    r.text = text;
    r.flags = flags;
    r.place.file = file;
    r.place.line = line;
    d.report(r);
  }
};

}  // namespace

TEST(Diagnostics, FullReportGoesToLogAndConsoleAlike) {
  Fixture f;
  // Starting from 2 shows that the headline number is the count after this report is added: 2 + 1
  // gives "#3".
  f.d.set_errors(2);
  f.report(59, "r17", 255);
  const char* want =
      "#3 error(59) in line 12 of file: prog.s\n"
      "  syntax error: illegal operand field syntax\n"
      "  r17\n"
      "\n";
  EXPECT_EQ(f.log.str(), want);
  EXPECT_EQ(f.console.str(), want);
  EXPECT_EQ(f.d.errors(), 3);
  EXPECT_EQ(f.d.clean(), false);
}

TEST(Diagnostics, FlagSetsInUse) {
  struct Case {
    int number;
    // Null prints no text line at all, so the message is followed directly by the blank line.
    const char* text;
    int flags;
    const char* console;
    const char* log;
  };
  // 99 is 67 plus bit 32, which adds nothing to the output here; 231 is 255 without bits 8 and 16.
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
    f.report(c.number, c.text, c.flags);
    EXPECT_EQ(f.console.str(), c.console) << c.number;
    EXPECT_EQ(f.log.str(), c.log) << c.number;
    EXPECT_EQ(f.d.errors(), 1) << c.number;
    EXPECT_EQ(f.d.clean(), false) << c.number;
  }
}

TEST(Diagnostics, WarningWithoutErrorBitCountsAsWarning) {
  Fixture f;
  // All the other bits stay set, so the headline keeps its full form and only the word and the
  // counter change.
  f.report(5, nullptr, 0xFF & ~rf_error);
  EXPECT_EQ(f.d.warnings(), 1);
  EXPECT_EQ(f.d.errors(), 0);
  EXPECT_EQ(f.d.clean(), true);
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(f.log.str().rfind("#1 warning(5) in line 12", 0), 0u);
}

TEST(Diagnostics, HeadlineCutsLongFileNameAt82Characters) {
  Fixture f;
  f.file = std::string(200, 'n');
  f.report(33, "tok", 255);
  std::string head = f.log.str().substr(0, f.log.str().find('\n'));
  EXPECT_EQ(head.size(), 82u);
  EXPECT_EQ(head.rfind("#1 error(33) in line 12 of file: nnn", 0), 0u);
  // The text lines are never cut.
  Fixture g;
  std::string long_text(300, 't');
  g.report(33, long_text.c_str(), 255);
  EXPECT_NE(g.log.str().find("  " + long_text + "\n"), std::string::npos);
}

TEST(Diagnostics, CountContinuesAcrossReports) {
  Fixture f;
  f.report(33, nullptr, 255);
  f.report(61, nullptr, 255);
  EXPECT_NE(f.log.str().find("#2 error(61)"), std::string::npos);
}

TEST(Diagnostics, NumberPastTheTableIsFlaggedAndReportGoesOn) {
  Fixture f;
  f.report(kLastMessage + 1, "x", 255);
  std::string want_guard =
      "error number > " + std::to_string(kLastMessage) + " (" + std::to_string(kLastMessage + 1) + ")\n";
  // The guard line comes before the report itself and is not counted, as errors() is still 1
  // afterwards.
  EXPECT_EQ(f.console.str().rfind(want_guard, 0), 0u);
  // The missing message leaves a line of just the two-blank indent; the text follows as usual.
  EXPECT_NE(f.log.str().find("\n  \n  x\n\n"), std::string::npos);
  EXPECT_EQ(f.d.errors(), 1);
}

TEST(Diagnostics, MessageTableTexts) {
  EXPECT_STREQ(message_text(0), "lexical error: illegal first character of token");
  EXPECT_STREQ(message_text(5), "lexical error: ambigious keyword, supply more characters");
  EXPECT_STREQ(message_text(6), "lexical error: illegal character constat format");
  EXPECT_STREQ(message_text(29), "lexical error: ");
  EXPECT_STREQ(message_text(35), "syntax error: ");
  EXPECT_STREQ(message_text(78), message_text(71));
  EXPECT_STREQ(message_text(99), "syntax error: ");
  EXPECT_STREQ(message_text(133), "odd signed update AU5S, must be even");
  EXPECT_STREQ(message_text(134), "can not open code-file");
  EXPECT_STREQ(message_text(135), "division by zero");
  EXPECT_STREQ(message_text(136), "output file would overwrite the source file");
  EXPECT_STREQ(message_text(137), "error writing code-file");
  EXPECT_EQ(message_text(-1), nullptr);
  EXPECT_EQ(message_text(kLastMessage + 1), nullptr);
  for (int i = 0; i <= kLastMessage; ++i) {
    if (i >= kFirstUnusedMessage && i <= kLastUnusedMessage) {
      EXPECT_EQ(message_text(i), nullptr) << i;
      continue;
    }
    // ASSERT rather than EXPECT: a null has to end the test before strncmp reads it.
    ASSERT_NE(message_text(i), nullptr) << i;
    if (i < 30) {
      EXPECT_EQ(std::strncmp(message_text(i), "lexical error: ", 15), 0) << i;
    }
    if (i >= 30 && i < 100) {
      EXPECT_EQ(std::strncmp(message_text(i), "syntax error: ", 14), 0) << i;
    }
  }
}
