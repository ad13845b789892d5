// The machine channels' printers and the schema they are checked against:
// the validator first (it must catch what it claims to), then the gnu and
// JSON forms of reports built the way the assembler builds them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../json_schema.h"
#include "diag/diagnostics.h"
#include "diag/machine_report.h"
#include "diag/messages.h"

namespace vorn {
namespace {

using nlohmann::json;
using vorn_test::JsonSchema;

// Reads the schema from the source tree. If the file is missing the text is empty, and
// `json::parse` throws, so the test fails instead of checking against nothing.
json committed_schema() {
  std::ifstream in(std::string(VORNASM_SOURCE_DIR) + "/docs/diagnostics.schema.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str());
}

TEST(JsonSchemaValidator, TakesTheCommittedSchema) {
  JsonSchema schema(committed_schema());
  EXPECT_EQ(schema.problem(), "");
}

// A validator that skipped what it does not understand would let reports pass unchecked, so it
// must name a problem instead. The three schemas hold a keyword it does not handle, a reference
// that leads nowhere, and another such keyword nested under a property.
TEST(JsonSchemaValidator, RefusesSchemasItCannotCheck) {
  EXPECT_NE(JsonSchema(json::parse(R"({"type":"string","pattern":"^a"})")).problem(), "");
  EXPECT_NE(JsonSchema(json::parse(R"({"items":{"$ref":"#/$defs/missing"}})")).problem(), "");
  EXPECT_NE(JsonSchema(json::parse(R"({"properties":{"a":{"oneOf":[]}}})")).problem(), "");
}

TEST(JsonSchemaValidator, ReportObjects) {
  JsonSchema schema(committed_schema());
  const std::string good =
      R"({"version":1,"severity":"error","number":122,"message":"value out of range","file":"a.s","line":3,)"
      R"("column":14,"end_column":17,"notes":[{"message":"n","file":"a.s","line":1}],"suggestions":["x"]})";
  struct Case {
    const char* change;  // a JSON merge patch applied to `good`
    const char* violation;  // part of the first violation; empty: none
  };
  // In a merge patch null removes a member, and an array replaces the old one whole.
  // `{"file":null}` therefore leaves the line number behind without a file, which is the violation
  // expected, and `{"notes":null}` tests a missing member, not a null one.
  const Case cases[] = {
      {R"({})", ""},
      {R"({"version":2})", "/version: not 1"},
      {R"({"severity":"fatal"})", "is none of"},
      {R"({"number":-1})", "is below"},
      {R"({"number":"122"})", "not of type"},
      {R"({"message":""})", "shorter than"},
      {R"({"text":""})", "shorter than"},
      {R"({"text":"ok"})", ""},
      {R"({"line":0})", "is below"},
      {R"({"file":null,"line":null,"column":null,"end_column":null})", ""},
      {R"({"file":null})", "line without file"},
      {R"({"column":null})", "end_column without column"},
      {R"({"notes":[{"text":"n"}]})", "message missing"},
      {R"({"notes":[{"message":"n","line":2}]})", "line without file"},
      {R"({"suggestions":[""]})", "shorter than"},
      {R"({"extra":1})", "property extra is not allowed"},
      {R"({"notes":null})", "notes missing"},
  };
  for (const Case& c : cases) {
    json v = json::parse(good);
    v.merge_patch(json::parse(c.change));
    const std::vector<std::string> found = schema.violations(v);
    if (std::string(c.violation).empty()) {
      EXPECT_TRUE(found.empty()) << c.change << ": " << (found.empty() ? "" : found[0]);
    } else {
      // Asserted because the next check reads `found[0]`.
      ASSERT_FALSE(found.empty()) << c.change;
      EXPECT_NE(found[0].find(c.violation), std::string::npos) << c.change << ": " << found[0];
    }
  }
}

// Builds a report without a detail; the loop over the cases attaches one where it is wanted.
Report line_report(int number, ReportText text, int flags, SourcePlace place) {
  Report r;
  r.number = number;
  r.text = text;
  r.flags = flags;
  r.place = place;
  return r;
}

// A report as the assembler makes it, through both printers.
struct PrinterCase {
  Report report;
  ReportDetail detail;
  // Says whether `detail` is attached at all, since a report with an empty detail and a report
  // without one are different inputs to the printers.
  bool with_detail;
  const char* gnu;
};

TEST(MachineReport, GnuLinesAndJsonObjects) {
  // The place of this report has column 0, and the detail supplies 14, so the gnu line reads
  // "a.s:3:14". The end column 17 does not show there.
  ReportDetail range;
  range.message = "value out of range";
  range.replaces_text = true;
  range.text = "K+5 = 700 is outside -512..511 for a 10-bit signed constant";
  range.column = 14;
  range.end_column = 17;
  ReportDetail suggest;
  suggest.suggestions = {"move", "mode"};
  // A note with column 0 prints its line alone, as "a.s:2: note:". The suggestions are joined into
  // one closing note, which stands at the place of the error itself.
  suggest.notes.push_back({"perhaps a macro of m.inc, which could not be opened here", "a.s", 2, 0});
  ReportDetail empty_text;
  // Replacing the text with an empty one removes it: the report below passes "x", and the printed
  // line ends after the message with no colon.
  empty_text.replaces_text = true;
  const PrinterCase cases[] = {
      {line_report(122, nullptr, kLineError, {"a.s", 3, 0}), range, true,
       "a.s:3:14: error: value out of range: K+5 = 700 is outside -512..511 for a 10-bit signed constant [122]\n"},
      {line_report(61, "mov", kLineError, {"a.s", 4, 9}), suggest, true,
       "a.s:4:9: error: syntax error: undefined instruction mnemo: mov [61]\n"
       "a.s:2: note: perhaps a macro of m.inc, which could not be opened here\n"
       "a.s:4:9: note: did you mean move or mode?\n"},
      // The bare syntax errors: no empty text after a colon.
      {line_report(35, "", kLineError, {"a.s", 2, 16}), {}, false, "a.s:2:16: error: syntax error: unexpected end of line [35]\n"},
      {line_report(35, ")", kLineError, {"a.s", 2, 16}), {}, false, "a.s:2:16: error: syntax error: unexpected ')' [35]\n"},
      {line_report(119, "", kLineError, {"a.s", 2, 0}), {}, false, "a.s:2: error: illegal addressing mode [119]\n"},
      {line_report(119, "x", kLineError, {"a.s", 2, 0}), empty_text, true, "a.s:2: error: illegal addressing mode [119]\n"},
      // Quotes and backslashes (JSON escapes them; gnu keeps them).
      {line_report(160, "say \"hi\" \\ now", kLineError, {"a \"b\".s", 1, 0}), {}, false,
       "a \"b\".s:1: error: error reported by .error: say \"hi\" \\ now [160]\n"},
      // Control characters stay escaped, a report without a line names the program.
      {line_report(105, "a\tb\x01", kConsoleError, {}), {}, false, "vornasm: error: can not open source-file: a\\tb\\x01 [105]\n"},
  };
  JsonSchema schema(committed_schema());
  for (const PrinterCase& c : cases) {
    Report r = c.report;
    // The pointer leads into the `cases` array, which lives longer than the copy `r`, so it stays
    // valid for the calls below.
    if (c.with_detail) r.detail = &c.detail;
    const MachineReport m = machine_report(r, message_text(r.number));
    EXPECT_EQ(gnu_lines(m), c.gnu);
    const std::string line = json_line(m);
    ASSERT_EQ(line.back(), '\n');
    // The only newline is the last character. Readers can then split the stream by lines, one
    // object to each, which requires newlines in texts to be escaped.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    const json object = json::parse(line);
    const auto violations = schema.violations(object);
    EXPECT_TRUE(violations.empty()) << line << (violations.empty() ? "" : violations[0]);
    EXPECT_EQ(object["number"], r.number);
    EXPECT_EQ(object["message"], m.message);
    // The key is left out when there is no text. The schema refuses an empty string there, so
    // writing "" instead would break it.
    EXPECT_EQ(object.contains("text"), m.text.has_value());
    if (m.text) {
      EXPECT_EQ(object["text"], *m.text);
    }
    if (!m.file.empty()) {
      EXPECT_EQ(object["file"], m.file);
    }
    EXPECT_EQ(object["notes"].size(), m.notes.size());
  }
}

// Bytes that are not UTF-8 (a source may hold any) still give an object
// that parses, and the console keeps the bytes as they are.
TEST(MachineReport, InvalidUtf8InTexts) {
  OutBuf console, json_out;
  Diagnostics diag(&console, nullptr);
  // The JSON buffer has to be attached before the report is made; one call then writes both forms,
  // and their treatment of the same byte can be compared.
  diag.set_json_output(&json_out);
  diag.report(line_report(61, "mo\xFFv", kLineError, {"a.s", 1, 9}));
  EXPECT_NE(console.str().find("mo\xFFv"), std::string::npos);
  const json object = json::parse(json_out.str());
  // The single byte FF becomes U+FFFD, written in UTF-8 as EF BF BD, and the letters around it are
  // kept.
  EXPECT_EQ(object["text"], "mo\xEF\xBF\xBDv");
}

}  // namespace
}  // namespace vorn
