// Macro text handling: argument lists, parameter substitution, the
// directive name of a line; and the bound on the lines expansions produce.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diag/diagnostics.h"
#include "driver/line_assembler.h"
#include "expand/macros.h"
#include "io/filesystem.h"

using namespace vorn;

TEST(MacroArguments, SplitAtTopLevelCommasOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {" r1", {"r1"}},
      {"r1, r2", {"r1", "r2"}},
      {" \tr1 ,\t r2 \t", {"r1", "r2"}},
      {"(r1, r2), r3", {"(r1, r2)", "r3"}},
      {"((1, 2), 3), 4", {"((1, 2), 3)", "4"}},
      {"\"a, b\", c", {"\"a, b\"", "c"}},
      // A string ends where the scanner ends it: a backslash before a quote
      // is a backslash, and the quote closes the string.
      {"\"x\\\", 5", {"\"x\\\"", "5"}},
      {"\"a \\\", b\", c", {"\"a \\\"", "b\", c"}},
      {"\"a\\\\\", b", {"\"a\\\\\"", "b"}},  // an escape pair \\ (refused by the scanner) stays inside
      {"\"a\\n, b\", c", {"\"a\\n, b\"", "c"}},
      {"'\\'', 1", {"'\\''", "1"}},  // in a character constant a backslash takes the next character along
      {"',', 1", {"','", "1"}},
      {"1, , 3", {"1", "", "3"}},
      {"1,", {"1", ""}},
      {"1, 2 ; a comment, with a comma", {"1", "2"}},
      {"  ; only a comment", {}},
      {"\t; a comment, with a comma", {}},
      {"\"a;b\", 1", {"\"a;b\"", "1"}},
      {"1, 2\r", {"1", "2"}},
      {"'x", {"'x"}},                  // a quote not closed: the rest is the last item
      {"1, \"2, 3", {"1", "\"2, 3"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_arguments(c.text), c.items) << "[" << c.text << "]";
}

TEST(MacroSubstitution, ParametersAndTheExpansionNumber) {
  const std::vector<std::string> names = {"reg", "r", "count"};
  const std::vector<std::string> values = {"r3", "X", "10"};
  struct Case {
    const char* line;
    const char* want;
  };
  const Case cases[] = {
      {"        move \\count, \\reg", "        move 10, r3"},
      {"loop\\@:", "loop42:"},
      {"\\r\\reg", "Xr3"},           // each name is the longest identifier after the backslash
      {"\\regx", "\\regx"},          // no parameter of that name: left as written
      {"\\", "\\"},                  // a backslash at the end
      {"a \\ b", "a \\ b"},
      {"\\@\\@", "4242"},
      {"\"\\reg\"", "\"r3\""},       // also inside strings
      {"no parameters here", "no parameters here"},
  };
  for (const Case& c : cases) {
    // As an expansion writes a body line: cut once, then the pieces.
    const std::vector<BodyPiece> pieces = body_pieces(c.line, names);
    std::string out;
    if (pieces.empty()) {
      out = c.line;
    } else {
      write_pieces(c.line, pieces, values, "42", out);
    }
    EXPECT_EQ(out, c.want) << c.line;
  }
}

TEST(MacroText, DirectiveNameOfALine) {
  struct Case {
    const char* line;
    const char* name;
  };
  const Case cases[] = {
      {"        .rept 3", "rept"},  {".ENDR", "endr"},       {"\t.  If 1", "if"},
      {"1:      .endm", "endm"},    {"        rept 3", ""},  {"label:", ""},
      {"        ;.endm", ""},       {"        .macrox", "macrox"}, {"        .averyverylongname", ""},
  };
  std::string buffer;
  for (const Case& c : cases) EXPECT_EQ(directive_name(c.line, buffer), c.name) << c.line;
}

namespace {

struct FirstPassRun {
  MemoryFileSystem fs;
  OutBuf console;
  Diagnostics diag{&console, nullptr};
  Pass1Products products;
  PassState end;
  // The first pass over main.s with at most `limit` expanded lines.
  void run(uint64_t limit) {
    auto reader = std::make_unique<SourceReader>(fs.open_read("main.s"), "main.s");
    ASSERT_TRUE(reader->prime());
    LineAssembler core(fs, diag);
    RunSetup run;
    run.max_expanded_lines = limit;
    core.begin(FirstPass{&products, 0}, run, std::move(reader), "main.s", PassState{});
    core.run();
    end = core.state();
  }
};

}  // namespace

// A runaway expansion ends the pass at the limit with one report, however
// much more the source asks for; the lines of a file included from an
// expansion count, and a long line counts once more per 128 characters.
TEST(ExpansionLimit, EndsThePassWithOneReport) {
  struct Case {
    const char* what;
    std::string source;
    std::string include;
    uint64_t counted;  // when the limit of 1000 is passed
    const char* headline;
  };
  const std::string long_comment = "; " + std::string(254, 'x');  // 256 characters: counts 3 times
  const Case cases[] = {
      {"nested repetitions",
       "        .rept 65535\n        .rept 65535\n        move 1, r1\n        .endr\n        .endr\n        stop\n",
       "", 1001, "error(163) in line 1 of file: main.s"},
      {"an include in a repetition", "        .rept 65535\n        .include \"inc.s\"\n        .endr\n",
       "        move 1, r1\n        move 2, r2\n", 1001, "error(163) in line 1 of file: inc.s"},
      {"long lines", "        .rept 65535\n" + long_comment + "\n        .endr\n", "", 1002,
       "error(163) in line 1 of file: main.s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FirstPassRun p;
    p.fs.files["main.s"] = c.source;
    p.fs.files["inc.s"] = c.include;
    p.run(1000);
    EXPECT_EQ(p.diag.errors(), 1);
    EXPECT_NE(p.console.str().find(c.headline), std::string::npos) << p.console.str();
    EXPECT_EQ(p.end.input.expanded_lines, c.counted);
    EXPECT_LE(p.end.location.text_address, 1000u);  // the lines past the limit were not assembled
  }
}

// Under the limit nothing is reported: the include's lines count only when
// an expansion reads them.
TEST(ExpansionLimit, FilesOutsideExpansionsDoNotCount) {
  FirstPassRun p;
  std::string inc;
  for (int i = 0; i < 2000; ++i) inc += "        move 1, r1\n";
  p.fs.files["main.s"] = "        .include \"inc.s\"\n        .rept 3\n        stop\n        .endr\n";
  p.fs.files["inc.s"] = inc;
  p.run(1000);
  EXPECT_EQ(p.diag.errors(), 0) << p.console.str();
  EXPECT_EQ(p.end.input.expanded_lines, 3u);
  EXPECT_EQ(p.end.location.text_address, 2003u);
}
