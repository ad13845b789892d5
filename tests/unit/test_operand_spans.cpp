// Where the operands of a field stand: what the reports of the machine
// channels point at. Each case: a field as written, then each operand's
// kind letter (r register, e expression, s string), text and columns.
#include <gtest/gtest.h>

#include <string>

#include "parse/operand_spans.h"

namespace vorn {
namespace {

std::string spans_of(std::string_view field, bool dsp = false) {
  const Keyword* regs = dsp ? kDspRegisters : kBaseRegisters;
  const int count = dsp ? kDspRegisterCount : kBaseRegisterCount;
  std::string out;
  for (const OperandSpan& s : operand_spans(field, 10, regs, count)) {
    if (!out.empty()) out += ' ';
    out += s.kind == OperandSpan::Kind::reg ? 'r' : s.kind == OperandSpan::Kind::string ? 's' : 'e';
    out += '[' + std::string(s.text) + ']' + std::to_string(s.column) + '-' + std::to_string(s.end_column);
  }
  return out;
}

TEST(OperandSpans, FormsOfTheManual) {
  struct Case {
    const char* field;
    const char* spans;
  };
  const Case cases[] = {
      {"", ""},
      {" 700, r1", "e[700]11-14 r[r1]16-18"},
      {"  LIMIT + 200 ,R1 ; comment, with (commas)", "e[LIMIT + 200]12-23 r[R1]25-27"},
      {" (r8)+, r5", "r[r8]12-14 r[r5]18-20"},
      {" r1, -(rf)", "r[r1]11-13 r[rf]17-19"},
      {" (ra)*, r4", "r[ra]12-14 r[r4]18-20"},
      {" (-2, r8), r1", "e[-2]12-14 r[r8]16-18 r[r1]21-23"},
      {" (r3, r9), r4", "r[r3]12-14 r[r9]16-18 r[r4]21-23"},
      // Parentheses of an expression are the expression's.
      {" (3+4)*2, r1", "e[(3+4)*2]11-18 r[r1]20-22"},
      {" -(3+4), r1", "e[-(3+4)]11-17 r[r1]19-21"},
      {" (LIMIT), r1", "e[(LIMIT)]11-18 r[r1]20-22"},
      // Strings and character constants keep their commas and semicolons.
      {" \"a,b;c\", (r8)+", "s[\"a,b;c\"]11-18 r[r8]21-23"},
      {" ';', r1", "e[';']11-14 r[r1]16-18"},
      {" 0x20, t", "e[0x20]11-15 r[t]17-18"},
  };
  for (const Case& c : cases) EXPECT_EQ(spans_of(c.field), c.spans) << c.field;
  // The update registers are registers of the DSP set only.
  EXPECT_EQ(spans_of(" (r8, u1)*, r2, r5", true), "r[r8]12-14 r[u1]16-18 r[r2]22-24 r[r5]26-28");
  EXPECT_EQ(spans_of(" (r8, u1)*, r2, r5", false), "r[r8]12-14 e[u1]16-18 r[r2]22-24 r[r5]26-28");
}

TEST(OperandSpans, FieldEnd) {
  EXPECT_EQ(operand_field_end(" r1, r2   ; x", 10), 17);
  EXPECT_EQ(operand_field_end(" \"a;b\"  ", 10), 16);
  EXPECT_EQ(operand_field_end("", 10), 10);
}

// The comment starts at the first ";" outside strings and character
// constants; an escape pair inside one is taken whole, so an escaped quote
// does not close it.
TEST(OperandSpans, CommentStart) {
  struct Case {
    std::string_view field;
    size_t start;
  };
  const Case cases[] = {
      {"", 0},
      {"no comment", 10},
      {" r1, r2 ; x", 8},
      {";", 0},
      {" \"a;b\" ; c", 7},
      {" ';' ; c", 5},
      {" '\\'' ; c", 6},
      {" \"a\\\";\" ; x", 8},
      {" \"left open ; to the end", 24},
      {" \"ends in a backslash\\", 22},
      {" 3\\ ; x", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(comment_start(c.field), c.start) << c.field;
  // An end mark is text here; the operand field ends at it.
  EXPECT_EQ(comment_start(std::string_view(" r1\xFF r2 ; x", 11)), 8u);
  EXPECT_EQ(operand_field_end(std::string_view(" r1\xFF r2 ; x", 11), 10), 13);
}

}  // namespace
}  // namespace vorn
