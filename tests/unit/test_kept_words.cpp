// The words the first pass keeps for the second: which instruction lines
// keep one, and that taking them changes nothing. The second pass takes a
// kept word instead of scanning, parsing and encoding the line again, so a
// word kept where the second pass would have found another value, another
// report or another line would show here as a difference between the runs
// with and without kept words.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/line_assembler.h"
#include "parse_agreement.h"
#include "run/assembler.h"

namespace vorn {
namespace {

// Every field of up to four tokens from a set with symbols defined above
// and further down, local labels both ways, ".", defined() and a division:
// what the first pass takes as final parses alike in the second.
TEST(KeptWords, FieldsTheFirstPassTakesParseAlikeInTheSecond) {
  const std::vector<std::string> alphabet = {"r1", "5", "a", "zero", "later", "undef", "1f", "1b", "2f",
                                             ".", "defined", "(", ")", ",", "+", "/", "-"};
  size_t kept = 0, left = 0;
  std::vector<size_t> pick;
  for (int length = 1; length <= 4; ++length) {
    pick.assign(length, 0);
    for (;;) {
      std::string field;
      for (size_t i : pick) field += alphabet[i] + " ";
      for (bool dsp : {false, true}) {
        ASSERT_EQ(kept_field_difference(field, dsp), "") << "field '" << field << "'";
      }
      // How many fields the first pass takes as final (without a report and
      // with nothing awaiting the final values), and how many not.
      std::vector<unsigned char> line(field.begin(), field.end());
      line.push_back(0xFF);
      const PassSymbols first(false);
      const FieldParse p = parse_field_way(line, field.size(), false, first, agreement_rules(3), ParseWay::assembler);
      (p.reports.empty() && !p.record.awaits_final ? kept : left) += 1;
      size_t i = 0;
      while (i < pick.size() && ++pick[i] == alphabet.size()) pick[i++] = 0;
      if (i == pick.size()) break;
    }
  }
  // Both kinds are there in numbers: the check above compared something.
  EXPECT_GT(kept, 300u);
  EXPECT_GT(left, 1000u);
}

struct RunOutcome {
  int status = 0;
  std::string console;
  std::map<std::string, std::string> files;
};

RunOutcome assemble(MemoryFileSystem fs, int threads, bool keep_words) {
  OutBuf console;
  Assembler a(fs, console);
  a.settings.worker_threads = threads;
  a.settings.part_lines = 1;
  a.settings.keep_words = keep_words;
  RunOutcome o;
  o.status = a.run_source("main.s");
  o.console = console.str();
  o.files = fs.files;
  return o;
}

// Which of the instruction and directive lines (in the order the pass meets
// them) keep a word or bytes: "K" kept, "-" assembled again in the second
// pass. The input's own directives (conditional groups, macros,
// repetitions) are not among them.
std::string kept_lines(const std::map<std::string, std::string>& files) {
  MemoryFileSystem fs;
  fs.files = files;
  struct Quiet final : ReportSink {
    void report(const Report&) override {}
  } quiet;
  Pass1Products products;
  LineAssembler core(fs, quiet);
  auto reader = std::make_unique<SourceReader>(fs.open_read("main.s"), "main.s");
  reader->prime();
  core.begin(FirstPass{&products, 0}, RunSetup{}, std::move(reader), "main.s", PassState{});
  core.run();
  std::string marks;
  for (uint64_t i = 0; i < core.location().statement_lines; ++i)
    marks += i < products.words.entries.size() && products.words.entries[i] != 0 ? 'K' : '-';
  return marks;
}

// Each kind of line the second pass must assemble again beside the lines
// that keep their words; with and without kept words, in one thread and in
// parts of one line, every run gives the same console, files and status.
TEST(KeptWords, OnlyWordsTheSecondPassWouldEncodeAreKept) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    const char* kept;
    int status = 0;
  };
  const Case cases[] = {
      {"labels above and below", {{"main.s", "a:\n        jpsr a\n        jpsr b\nb:\n        stop\n"}}, "K-K"},
      {"local labels back and forward",
       {{"main.s", "1:      stop\n        brnz 1b\n        brnz 1f\n1:      stop\n"}},
       "KK-K"},
      {"constants above and below",
       {{"main.s", "        .set C, 5\n        move C, r1\n        move D, r1\n        .set D, 6\n"}},
       "-K--"},
      {"a variable assigned again",
       {{"main.s", "        .assign V, 1\n        move V, r1\n        .assign V, 2\n        move V, r1\n"}},
       "-K-K"},
      {"the address and defined()",
       {{"main.s", "x:\n        move ., r1\n        move defined(x), r1\n        move defined(y), r1\ny:\n        stop\n"}},
       "KKKK"},
      {"a division by zero", {{"main.s", "        move 1, r1\n        move 1/0, r1\n"}}, "K-", 1},
      {"an undefined symbol", {{"main.s", "        jpsr nowhere\n        stop\n"}}, "-K", 1},
      {"a value out of range", {{"main.s", "        shlz 100, r4, r5\n        stop\n"}}, "-K", 1},
      // The first pass's own warning, which the second does not make again.
      {"a warning of the first pass (an address written again)",
       {{"main.s", "        stop\n        .org 0\n        stop\n        stop\n"}},
       "K-KK"},
      {"an error of the first pass", {{"main.s", "        stop\n        move r1\n        stop\n"}}, "K-K", 1},
      {"macro expansions, a label between them",
       {{"main.s", "        .macro M x\n        move \\x, r1\n        jpsr e\n        .endm\n        M 3\ne:\n        M 4\n"}},
       "K-KK"},
      {"a macro's own local labels",
       {{"main.s", "        .macro L\n1:      stop\n        brnz 1b\n        brnz 1f\n1:      stop\n        .endm\n"
                   "        L\n        L\n"}},
       "KK-KKK-K"},
      {"an included file",
       {{"main.s", "a:\n        .include \"inc.s\"\nz:\n        stop\n"}, {"inc.s", "        jpsr a\n        jpsr z\n"}},
       "-K-K"},
      {"a conditional group: the branch taken only",
       {{"main.s", "        .if 0\n        move 1, r1\n        .else\n        move 2, r1\n        .endif\n"}},
       "K"},
      {"a repetition", {{"main.s", "        .rept 3\n        move 1, r1\n        .endr\n"}}, "KKK"},
      {"instructions in the data section", {{"main.s", "        .data\n        move 1, r1\n        stop\n"}}, "-KK"},
      {"the other instruction set",
       {{"main.s", "        .isa \"dsp\"\n        addsd r1, r2\n        .isa \"base\"\n        stop\n"}},
       "-K-K"},
      // One value in the text section, bytes in the data section; not a
      // line the second pass warns about, nor one with a label further down.
      {"data lines",
       {{"main.s", "a:\n        .byte 5\n        .byte 1, 2\n        .long 0x100000\n        .data\n"
                   "        .byte 1, 2, 3\n        .byte 1, 2, 300\n        .short a, later\n        .asciz \"ab\"\n"
                   "        .ascii \"\"\n        .long a, .\nlater:\n        .byte 0\n"}},
       "K---K--KKKK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kept_lines(c.files), c.kept);
    MemoryFileSystem fs;
    fs.files = c.files;
    const RunOutcome without = assemble(fs, 0, false);
    EXPECT_EQ(without.status, c.status) << without.console;
    for (int threads : {0, 2}) {
      SCOPED_TRACE(threads ? "in parts of one line" : "in one thread");
      const RunOutcome with = assemble(fs, threads, true);
      EXPECT_EQ(with.status, without.status);
      EXPECT_EQ(with.console, without.console);
      EXPECT_EQ(with.files, without.files);
    }
  }
}

// A line that reads otherwise in the second pass (the source changed in
// between: the same length and mnemonic, another operand) is assembled
// again: its listing shows the word of what the second pass read, as a
// run without kept words shows it.
TEST(KeptWords, ALineChangedBetweenThePassesIsAssembledAgain) {
  std::string src;
  for (int i = 0; i < 8; ++i) src += "        move 1, r1\n";
  std::string changed = src;
  changed[changed.find("move 1") + 5] = '2';
  MemoryFileSystem fs;
  fs.files = {{"main.s", src}};
  fs.changes["main.s"] = {2, changed};
  const RunOutcome without = assemble(fs, 0, false);
  EXPECT_NE(without.status, 0);  // 145
  for (int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    const RunOutcome with = assemble(fs, threads, true);
    EXPECT_EQ(with.console, without.console);
    EXPECT_EQ(with.files, without.files);
  }
}

}  // namespace
}  // namespace vorn
