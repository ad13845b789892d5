// Macro text handling: argument lists, parameter substitution, the
// directive name of a line; and the bound on the lines expansions produce.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "diag/diagnostics.h"
#include "driver/line_assembler.h"
#include "expand/line_input.h"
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

TEST(MacroText, SourcesThatMayBringLinesOfTheirOwn) {
  // The directives that make lines (a definition, a repetition, an
  // include) in any letter case, with blanks after the "."; names that only
  // begin like one, other directives and none.
  const struct {
    const char* text;
    bool may;
  } cases[] = {
      {"        .macro step reg\n", true},
      {"        .REPT 3\n", true},
      {"        . irp r, r1, r2\n", true},
      {"        .include \"defs.inc\"\n", true},
      {"        move 1, r1\n        .Macro", true},
      {"        .macros\n        .repeat 2\n        .irpx\n", false},
      {"        .endm\n        .endr\n        .byte 1, 2\n", false},
      {"        bral . - 1\nx:      .set A, 2\n", false},
      {"", false},
      {".", false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_bring_lines(c.text), c.may) << c.text;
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

namespace {

// The line input on its own: .rept counts are plain numbers, no symbol is
// defined, and the lines are handled as the line assembler would (its own
// directives and macro invocations carried out, includes pushed).
struct InputRun final : ExpressionSeam {
  MemoryFileSystem fs;
  OutBuf console;
  Diagnostics diag{&console, nullptr};
  InputRecord record;
  LineInput input{diag, *this};

  bool expression_value(const Line&, std::string_view field, int32_t& value) override {
    value = std::atoi(std::string(field).c_str());
    return true;
  }
  bool symbol_defined(std::string_view) override { return false; }

  // What a line's origin said while the line was handled (its levels and
  // the file name it views live only as long as their sources).
  struct Seen {
    std::string text;
    std::string file;
    Origin origin;
    std::vector<OriginLevel> chain;  // innermost first
    std::string context;
    std::vector<ReportNote> notes;   // of a report about the line
  };
  std::vector<Seen> assembled;  // the lines left to assemble

  void run() {
    auto reader = std::make_unique<SourceReader>(fs.open_read("main.s"), "main.s");
    ASSERT_TRUE(reader->prime());
    input.begin_learning(std::move(reader), "main.s", InputState{}, record, 1000);
    Line line;
    while (input.next(line)) {
      if (line.listed_only) continue;
      const LineShape shape = classify(line.begin());
      const bool directive = shape.kind == LineKind::directive;
      if ((directive || shape.kind == LineKind::instruction) &&
          input.carry_out(line, line.begin() + shape.keyword_at, directive))
        continue;
      Seen s{std::string(line.text), std::string(line.origin.file), line.origin, {}, {}, {}};
      for (const OriginLevel* l = line.origin.level; l; l = l->outer) s.chain.push_back(*l);
      origin_context(line.origin, s.context);
      origin_notes(line.origin, s.notes);
      assembled.push_back(std::move(s));
      const size_t quote = line.text.find('"');
      if (line.text.find(".include") != std::string_view::npos) {
        const std::string name(line.text.substr(quote + 1, line.text.rfind('"') - quote - 1));
        auto included = std::make_unique<SourceReader>(fs.open_read(name), name);
        ASSERT_TRUE(included->prime());
        ASSERT_TRUE(input.include(std::move(included), name, fs));
      }
    }
  }
};

}  // namespace

// Every line comes with its origin: the file, its line there (for an
// expanded line, the line its outermost expansion started at), its body
// line, and the chain of includes, macro expansions and repetitions with
// the lines that started each and the round of a repetition.
TEST(LineInput, EveryLineHasItsOrigin) {
  InputRun run;
  run.fs.files["main.s"] =
      "        .macro m\n"      // 1
      "        nop1\n"          // 2  (body line 1)
      "        .rept 2\n"       // 3  (body line 2)
      "        nop2\n"          // 4
      "        .endr\n"         // 5
      "        .include \"inc.s\"\n"  // 6 (body line 5)
      "        .endm\n"         // 7
      "        m\n"             // 8
      "        last\n";         // 9
  run.fs.files["inc.s"] = "        nop3\n";
  run.run();
  ASSERT_TRUE(run.diag.clean()) << run.console.str();
  using K = OriginLevel::Kind;
  struct Want {
    const char* text;
    const char* file;
    uint32_t line, body_line;
    bool expanded;
    std::vector<K> chain;
    uint32_t round;  // of the innermost level
    const char* context;
  };
  const Want want[] = {
      {"        nop1", "main.s", 8, 1, true, {K::macro}, 0, "from macro m, body line 1"},
      {"        nop2", "main.s", 8, 1, true, {K::repetition, K::macro}, 0,
       "from the repetition of body line 2, body line 1, in macro m"},
      {"        nop2", "main.s", 8, 1, true, {K::repetition, K::macro}, 1,
       "from the repetition of body line 2, body line 1, in macro m"},
      {"        .include \"inc.s\"", "main.s", 8, 5, true, {K::macro}, 0, "from macro m, body line 5"},
      {"        nop3", "inc.s", 1, 0, false, {K::include, K::macro}, 0, ""},
      {"        last", "main.s", 9, 0, false, {}, 0, ""},
  };
  ASSERT_EQ(run.assembled.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const Want& w = want[i];
    const InputRun::Seen& s = run.assembled[i];
    SCOPED_TRACE(std::to_string(i) + ": " + s.text);
    EXPECT_EQ(s.text, w.text);
    EXPECT_EQ(s.file, w.file);
    EXPECT_EQ(s.origin.line, w.line);
    EXPECT_EQ(s.origin.body_line, w.body_line);
    EXPECT_EQ(s.origin.expanded, w.expanded);
    ASSERT_EQ(s.chain.size(), w.chain.size());
    for (size_t k = 0; k < s.chain.size(); ++k) EXPECT_EQ(s.chain[k].kind, w.chain[k]);
    if (!s.chain.empty()) {
      EXPECT_EQ(s.chain[0].round, w.round);
    }
    EXPECT_EQ(s.context, w.context);
  }
  // The notes of the machine channels name, innermost first, where each
  // line stands as written, in which round, and the invocation.
  const std::vector<std::vector<std::string>> notes = {
      {"main.s:2: in macro m, defined at main.s:1", "main.s:8:9: expanded from main.s:8:9"},
      {"main.s:4: in the repetition of main.s:3, round 1", "main.s:3: in macro m, defined at main.s:1",
       "main.s:8:9: expanded from main.s:8:9"},
      {"main.s:4: in the repetition of main.s:3, round 2", "main.s:3: in macro m, defined at main.s:1",
       "main.s:8:9: expanded from main.s:8:9"},
      {"main.s:6: in macro m, defined at main.s:1", "main.s:8:9: expanded from main.s:8:9"},
      {"main.s:6: included from main.s:6", "main.s:6: in macro m, defined at main.s:1",
       "main.s:8:9: expanded from main.s:8:9"},
      {},
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    std::vector<std::string> texts;
    for (const ReportNote& n : run.assembled[i].notes)
      texts.push_back(n.file + ":" + std::to_string(n.line) + (n.column ? ":" + std::to_string(n.column) : "") +
                      ": " + n.text);
    EXPECT_EQ(texts, notes[i]) << i;
  }
  // The levels name the lines that started them: the macro the invocation
  // at line 8, the repetition its .rept at body line 2, the include its
  // .include at body line 5 of the expansion started at line 8.
  const std::vector<OriginLevel>& repetition = run.assembled[1].chain;
  EXPECT_EQ(repetition[0].file_line, 8u);
  EXPECT_EQ(repetition[0].body_line, 2u);
  EXPECT_EQ(repetition[1].name, "m");
  EXPECT_EQ(repetition[1].file_line, 8u);
  EXPECT_EQ(repetition[1].body_line, 0u);
  const std::vector<OriginLevel>& include = run.assembled[4].chain;
  EXPECT_EQ(include[0].name, "inc.s");
  EXPECT_EQ(include[0].file_line, 8u);
  EXPECT_EQ(include[0].body_line, 5u);
}
