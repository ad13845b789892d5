// Pass 2 cut into parts for worker threads must give exactly what pass 2 in
// one thread gives: console, log file, code file and exit status, whatever
// the part size and the number of workers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "driver/line_assembler.h"
#include "driver/statement_sinks.h"
#include "output/code_file.h"
#include "run/assembler.h"
#include "threads/parallel.h"

namespace vorn {
namespace {

struct Outcome {
  int status = 0;
  std::string console;
  std::map<std::string, std::string> files;
  uint32_t parts = 0;
  uint32_t redone = 0;
  bool pass1_workers = false;
  bool pass1_rerun = false;
};

Outcome assemble(const std::map<std::string, std::string>& sources, int threads, uint32_t chunk_lines,
                 size_t max_blocks = 0) {
  MemoryFileSystem fs;
  fs.files = sources;
  OutBuf console;
  Assembler a(fs, console);
  a.settings.worker_threads = threads;
  a.settings.part_lines = chunk_lines;
  if (max_blocks) a.settings.max_code_blocks = max_blocks;
  Outcome o;
  o.status = a.run_source("main.s");
  o.console = console.str();
  o.files = fs.files;
  o.parts = a.facts().pass2_parts;
  o.redone = a.facts().pass2_redone;
  o.pass1_workers = a.facts().pass1_workers;
  o.pass1_rerun = a.facts().pass1_rerun;
  return o;
}

// Runs `sources` in one thread, then in parts of several sizes; every run in
// parts must match. Returns the one-thread outcome and the largest number of
// parts seen.
Outcome expect_same(const std::map<std::string, std::string>& sources, size_t max_blocks = 0) {
  Outcome one = assemble(sources, 0, 4096, max_blocks);
  EXPECT_EQ(one.parts, 0u);
  struct Mode {
    int threads;
    uint32_t chunk;
  };
  for (Mode m : {Mode{1, 1}, Mode{4, 1}, Mode{3, 2}, Mode{2, 4}}) {
    SCOPED_TRACE("workers " + std::to_string(m.threads) + ", parts of " + std::to_string(m.chunk) + " lines");
    Outcome parts = assemble(sources, m.threads, m.chunk, max_blocks);
    EXPECT_EQ(parts.status, one.status);
    EXPECT_EQ(parts.console, one.console);
    EXPECT_EQ(parts.files, one.files);
    if (one.files.count("main.cod")) {
      EXPECT_GT(parts.parts, 1u);
    }
  }
  return one;
}

const char* const kProgram =
    "; a bit of everything that one line hands on to the next\n"
    "        .set COUNT, 3\n"
    "start:\n"
    "        move COUNT, r1\n"
    "1:      subf 1, r1\n"
    "        brnz 1b\n"
    "        brnz 1f\n"
    "        jpsr later\n"
    "1:      move later, r2\n"
    "        .data\n"
    "        .org 0x21\n"
    "bytes:\n"
    "        .byte 1, 2, 3\n"
    "        .p2align 2\n"
    "        .short 0x1234, later\n"
    "        .asciz \"text\"\n"
    "        .long -1\n"
    "        .text\n"
    "        .isa dsp\n"
    "        macsd (r8, u1)*, r2, r4\n"
    "        .isa base\n"
    "        .org 0x40\n"
    "        .adrofs 0x100\n"
    "later:\n"
    "        rtsr\n"
    "2:      brnz 2b\n"
    "\n"
    "        .data\n"
    "        .byte bytes, later\n"
    "        .text\n"
    "        move bytes, r3\n"
    "        rtsr";  // last line without a line feed

TEST(ParallelPass2, SameResultsAsOneThread) {
  Outcome one = expect_same({{"main.s", kProgram}});
  EXPECT_EQ(one.status, 0);
  ASSERT_TRUE(one.files.count("main.cod"));
}

TEST(ParallelPass2, CrLfLinesAndIncludes) {
  std::string crlf;
  for (const char* p = kProgram; *p; ++p) {
    if (*p == '\n') crlf += '\r';
    crlf += *p;
  }
  expect_same({{"main.s", "        .include \"defs.inc\"\n" + std::string(kProgram) +
                              "\n        .include \"code.inc\"\n        move LIMIT, r4\n"},
               {"defs.inc", "        .set LIMIT, 0x77\n"},
               {"code.inc", "inc:\n        move LIMIT, r5\n1:      brnz 1b\n        jpsr start\n"}});
}

// Many parts open the same include file at once (the in-memory file system
// is shared by the workers; under ThreadSanitizer this case shows any race).
TEST(ParallelPass2, PartsIncludeTheSameFileAtOnce) {
  std::string src;
  for (int i = 0; i < 64; ++i) src += "        .include \"same.inc\"\n        stop\n";
  Outcome one = expect_same({{"main.s", src}, {"same.inc", "        move 1, r1\n        rtsr\n"}});
  EXPECT_EQ(one.status, 0);
}

// A source or include that reads otherwise in the second pass than in the
// first is an error at its end (145, naming it), in one thread and in parts.
TEST(ParallelPass2, FilesChangedBetweenThePassesAreReported) {
  std::string src = "        .include \"inc.s\"\n";
  for (int i = 0; i < 12; ++i) src += "        stop\n";
  const std::string inc = "        rtsr\n        jump\n";
  struct Case {
    const char* what;
    std::string file, changed;
    const char* report;
  };
  std::string longer = src + "        jump\n";
  std::string same_size = src;
  same_size[same_size.size() - 3] = 'q';  // "stoq" for the last "stop"
  const Case cases[] = {
      {"the main source, same size", "main.s", same_size, "#2 error(145) in line 14 of file: main.s\n"},
      {"the main source, longer", "main.s", longer, "#1 error(145) in line 15 of file: main.s\n"},
      {"an include", "inc.s", "        rtsr\n        stop\n", "#1 error(145) in line 3 of file: inc.s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.files = {{"main.s", src}, {"inc.s", inc}};
    // The second opening of the file (the first of the second pass) reads
    // the changed bytes.
    fs.changes[c.file] = {2, c.changed};
    for (int threads : {0, 3}) {
      MemoryFileSystem run = fs;
      OutBuf console;
      Assembler a(run, console);
      a.settings.worker_threads = threads;
      a.settings.part_lines = 1;
      EXPECT_NE(a.run_source("main.s"), 0) << threads;
      EXPECT_NE(console.str().find(std::string(c.report) + "  source file changed during the assembly\n  " + c.file +
                                   "\n"),
                std::string::npos)
          << threads << "\n" << console.str();
      EXPECT_EQ(run.files.count("main.cod"), 0u);
      if (threads != 0) {
        EXPECT_GT(a.facts().pass2_parts, 1u);
      }
    }
  }
}

// A file of .incbin is checked like an include: other bytes in pass 2 than
// in pass 1 (the same size, or another) end the run with 145 on the line
// that read them; so do other bytes when pass 1 reads it a second time.
TEST(ParallelPass2, BinaryFilesChangedDuringTheRunAreReported) {
  std::string src = "        .data\n";
  for (int i = 0; i < 6; ++i) src += "        .byte " + std::to_string(i) + "\n";
  src += "        .incbin \"blob.bin\"\n";
  for (int i = 0; i < 6; ++i) src += "        .byte " + std::to_string(i) + "\n";
  const std::string twice = src + "        .incbin \"blob.bin\"\n";
  struct Case {
    const char* what;
    std::string source, changed;
    const char* report;
  };
  const Case cases[] = {
      {"same size, pass 2", src, "ABCE", "error(145) in line 8 of file: main.s\n"},
      {"longer, pass 2", src, "ABCDE", "error(145) in line 8 of file: main.s\n"},
      {"read again in pass 1", twice, "ABCE", "#1 error(145) in line 15 of file: main.s\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.files = {{"main.s", c.source}, {"blob.bin", "ABCD"}};
    fs.changes["blob.bin"] = {2, c.changed};
    // (With workers the first pass of the last case runs as a trial first,
    // whose report of the change makes it run again: the file then gives the
    // changed bytes from the start, to both passes.)
    for (int threads : {0, 3}) {
      if (threads != 0 && c.source == twice) continue;
      MemoryFileSystem run = fs;
      OutBuf console;
      Assembler a(run, console);
      a.settings.worker_threads = threads;
      a.settings.part_lines = 1;
      EXPECT_NE(a.run_source("main.s"), 0) << threads;
      EXPECT_NE(console.str().find(std::string(c.report) + "  source file changed during the assembly\n  blob.bin\n"),
                std::string::npos)
          << threads << "\n" << console.str();
      EXPECT_EQ(run.files.count("main.cod"), 0u);
    }
  }
  // Unchanged, both passes and every part read the same bytes.
  MemoryFileSystem same;
  same.files = {{"main.s", twice}, {"blob.bin", "ABCD"}};
  OutBuf console;
  Assembler a(same, console);
  a.settings.worker_threads = 3;
  a.settings.part_lines = 1;
  EXPECT_EQ(a.run_source("main.s"), 0) << console.str();
}

TEST(ParallelPass2, ReportsOfPass2KeepTheirPlaceAndNumbers) {
  // Undefined symbols are found in pass 2 only: the reports are numbered
  // across parts and printed before the listing line they belong to.
  std::string src = "        .include \"bad.inc\"\n";
  for (int i = 0; i < 12; ++i) src += "        move missing" + std::to_string(i) + ", r1\n        rtsr\n";
  src += "        .data\n        .byte nothing, 1 / 0\n";
  Outcome one = expect_same({{"main.s", src}, {"bad.inc", "        jpsr nowhere\n"}});
  EXPECT_EQ(one.status, 15);
  EXPECT_NE(one.console.find("#1 error(113) in line 1 of file: bad.inc"), std::string::npos);
  EXPECT_NE(one.console.find("#2 error(113) in line 2 of file: main.s"), std::string::npos);
  EXPECT_NE(one.console.find("#15 error(135) in line 27 of file: main.s"), std::string::npos);
}

// A part is committed only if it starts where the part before it ended. A
// clean source always does (its first pass sees every value the second
// does); a checkpoint made wrong here shows that a part whose start does not
// hold is assembled again from the true state, with the one-thread result.
TEST(ParallelPass2, PartWithAWrongStartIsAssembledAgain) {
  std::string body;
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    body.append("x").append(n).append(":\n        rtsr\n        .long x").append(n).append("\n");
  }
  MemoryFileSystem fs;
  fs.files["main.s"] = body;
  auto reader = [&] {
    auto r = std::make_unique<SourceReader>(fs.open_read("main.s"), "main.s");
    r->prime();
    return r;
  };
  OutBuf quiet;
  Diagnostics none(nullptr, nullptr);
  Pass1Products products;
  {
    LineAssembler core(fs, none);
    core.begin(FirstPass{&products, 8}, RunSetup{}, reader(), "main.s", PassState{});
    core.run();
  }
  ASSERT_TRUE(none.clean());
  ASSERT_GE(products.checkpoints.size(), kMinParts);
  auto code_file = [&](const CodeStore& code) {
    OutBuf out;
    CodeFileUnits units(code, products.symbols);
    units.format(0, units.size(), out);
    return out.take();
  };
  // The second pass in one thread.
  CodeStore code1;
  code1.start();
  OutBuf log1;
  {
    Diagnostics diag(nullptr, &log1);
    CodeWriter code(code1, diag);
    ListingWriter listing(log1);
    SecondPassSinks statements(code, listing);
    LineAssembler core(fs, diag);
    core.begin(SecondPass::over(products, statements), RunSetup{}, reader(), "main.s", PassState{});
    core.run();
  }
  // In parts, one checkpoint wrong.
  products.checkpoints[2].state.location.text_address += 7;
  CodeStore code2;
  code2.start();
  OutBuf log2;
  Diagnostics diag(nullptr, &log2);
  auto source = reader();
  const std::vector<std::string> outputs = {"main.log", "main.cod"};
  RunSetup run;
  run.outputs = &outputs;
  SecondPassResult r = second_pass_on_workers(fs, *source, "main.s", products, code2, diag, log2, 2, run);
  EXPECT_GT(r.redone, 0u);
  EXPECT_EQ(r.parts, products.checkpoints.size() + 1);
  EXPECT_EQ(log2.str(), log1.str());
  EXPECT_EQ(code_file(code2), code_file(code1));
}

TEST(ParallelPass2, LargeCodeFileFormattedInParts) {
  // Enough blocks and symbols for the code file to be formatted by several
  // threads in several rounds: it must come out as one thread writes it.
  std::string src;
  for (int i = 0; i < 60000; ++i) {
    src += "f";
    src += std::to_string(i);
    src += ":\n        jpsr f";
    src += std::to_string((i * 7) % 60000);
    src += "\n";
    if (i % 1000 == 0) src += "        .data\n        .short 1, 2, 3\n        .text\n";
  }
  Outcome one = assemble({{"main.s", src}}, 0, 4096);
  EXPECT_EQ(one.status, 0);
  EXPECT_GT(one.files["main.cod"].size(), 1000000u);
  for (int threads : {1, 3}) {
    Outcome parts = assemble({{"main.s", src}}, threads, 4096);
    EXPECT_EQ(parts.console, one.console) << threads << " workers";
    EXPECT_EQ(parts.files, one.files) << threads << " workers";
  }
}

// A source long enough for pass 1 to hand batches of instruction lines to
// the workers, with one line `bad` put in at line `at` (none when empty).
std::string long_source(const std::string& bad, int at) {
  std::string src = "        .set K, 3\n";
  for (int i = 0; i < 12000; ++i) {
    if (i == at) src += bad + "\n";
    if (i % 500 == 0) {
      src += "g";
      src += std::to_string(i);
      src += ":\n        .data\n        .byte K, 2\n        .text\n";
    }
    src += i % 3 == 0 ? "1:      subf 1, r1\n" : "        brnz 1b\n";
  }
  return src;
}

TEST(ParallelPass1, ReportsAnywhereGiveTheOneThreadRun) {
  // Clean, then one error each: in an instruction line near the start, in
  // the middle and at the end (found by a worker), and in lines this thread
  // keeps (a label defined twice, a bad directive).
  const struct {
    const char* bad;
    int at;
  } cases[] = {
      {"", -1},
      {"        addt r1, bogus, r2", 3},
      {"        addt r1, bogus, r2", 6000},
      {"        nosuchmnemonic", 11999},
      {"        stbt \"3X\", (ra)+", 9000},
      {"g500:", 7000},
      {"        .p2align 40", 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("bad line: ") + c.bad);
    Outcome one = assemble({{"main.s", long_source(c.bad, c.at)}}, 0, 4096);
    EXPECT_EQ(one.status == 0, c.at < 0);
    EXPECT_FALSE(one.pass1_workers);
    for (int threads : {1, 4}) {
      Outcome par = assemble({{"main.s", long_source(c.bad, c.at)}}, threads, 64);
      EXPECT_TRUE(par.pass1_workers);
      EXPECT_EQ(par.pass1_rerun, c.at >= 0);
      EXPECT_EQ(par.status, one.status);
      EXPECT_EQ(par.console, one.console);
      EXPECT_EQ(par.files, one.files);
    }
  }
}

TEST(ParallelPass2, ReadErrorInPass2ReportedWhereItHappens) {
  // The source reads well in pass 1 and fails part way through in pass 2
  // (in the middle of a line): the lines before the failure are listed,
  // then 105 is reported, as in one thread. Pass 2 is the source's second
  // opening in one thread and with workers (the trial of pass 1 reads the
  // opening pass 1 made).
  std::string src;
  for (int i = 0; i < 3000; ++i) src += "        move " + std::to_string(i % 100) + ", r1\n";
  const size_t fail_at = src.size() / 2 + 7;
  auto run = [&](int threads) {
    MemoryFileSystem fs;
    fs.files["main.s"] = src;
    fs.faults["main.s"] = {2, fail_at};
    OutBuf console;
    Assembler a(fs, console);
    a.settings.worker_threads = threads;
    a.settings.part_lines = 100;
    Outcome o;
    o.status = a.run_source("main.s");
    o.console = console.str();
    o.files = fs.files;
    o.parts = a.facts().pass2_parts;
    return o;
  };
  Outcome one = run(0);
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.console.find("error(105)"), std::string::npos);
  Outcome par = run(3);
  EXPECT_GT(par.parts, 1u);
  EXPECT_EQ(par.status, one.status);
  EXPECT_EQ(par.console, one.console);
  EXPECT_EQ(par.files, one.files);
}

TEST(ParallelPass2, CodeStoreLimitReportedInPlace) {
  // With room for three blocks the fourth is refused: the report comes where
  // the one-thread run gives it.
  std::string src;
  for (int i = 0; i < 8; ++i) src += "        .org " + std::to_string(i * 0x100) + "\n        rtsr\n";
  Outcome one = expect_same({{"main.s", src}}, 3);
  EXPECT_NE(one.console.find("error(171)"), std::string::npos);
  EXPECT_EQ(one.console.find("error(102)"), std::string::npos);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// A long source with macros (\@ labels, nested invocations), conditional
// groups open across many lines (so across part boundaries), .ifdef of
// labels above and below, repetitions and includes from expansions.
std::string expansion_source(const std::string& bad, int at) {
  std::string src =
      "        .macro step reg, n=1\n"
      "        move \\n, \\reg\n"
      "loop\\@:\n"
      "        subf 1, \\reg\n"
      "        brnz loop\\@\n"
      "        .endm\n"
      "        .macro twice reg\n"
      "        step \\reg\n"
      "        .ifdef DEBUG\n"
      "        stop\n"
      "        .else\n"
      "        step \\reg, 2\n"
      "        .endif\n"
      "        .endm\n";
  for (int i = 0; i < 600; ++i) {
    if (i == at) src += bad + "\n";
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: src += "        twice r" + std::to_string(i % 8) + "\n"; break;
      case 1: src += "        .if " + n + " % 4\n        step r1, " + std::to_string(i % 100) + "\n"; break;
      case 2: src += "        .else\n        .rept 2\n        addt r1, r2\n        .endr\n"; break;
      case 3: src += "        .endif\n        .ifdef g" + std::to_string(i + 3) + "\n        stop\n        .endif\n"; break;
      case 4: src += "g" + n + ":\n        .irp r, r3, r4\n        move 1, \\r\n        .endr\n"; break;
      default: src += "        .include \"part.inc\"\n"; break;
    }
  }
  return src;
}

// A source of the language additions: a variable counted through the whole
// source and in repetitions, local labels of macro expansions among the
// caller's, defined(), ".", blocks of .space and .incbin, assertions.
std::string language_source(const std::string& bad, int at) {
  std::string src =
      "        .assign TOTAL, 0\n"
      "        .macro delay n\n"
      "        move \\n, r7\n"
      "1:      subf 1, r7\n"
      "        brnz 1b\n"
      "        brzr 2f\n"
      "        .assign TOTAL, TOTAL + \\n\n"
      "        .endm\n";
  for (int i = 0; i < 600; ++i) {
    if (i == at) src += bad + "\n";
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: src += "1:      delay " + std::to_string(i % 50 + 1) + "\n        bral 1b\n"; break;
      case 1: src += "        .if TOTAL > " + n + " && defined(g" + std::to_string(i - 1) + ")\n        move TOTAL & 0xFF, r1\n        .endif\n"; break;
      case 2: src += "        .rept 2\n        .assign TOTAL, TOTAL + 1\n        .endr\n        .space 2, TOTAL\n"; break;
      case 3: src += "2:      .incbin \"words.bin\"\n        .assert . - 2b == 2, \"two words\"\n"; break;
      case 4: src += "g" + n + ":\n        .assert g" + n + " == . && !defined(g" + std::to_string(i + 6) + ")\n"; break;
      default: src += "        bral . - 1\n        move TOTAL % 7, r2\n"; break;
    }
  }
  return src;
}

}  // namespace

TEST(ParallelPasses, LanguageAdditionsGiveTheOneThreadRun) {
  // Clean; a warning (a report of the first pass, which its trial on
  // workers keeps and hands on in order); an error of the first pass
  // (which drops the trial); an assertion that fails in pass 2.
  const struct {
    const char* bad;
    int at;
    int status;
    bool rerun;
  } cases[] = {
      {"", -1, 0, false},
      {"        .warning \"halfway\"", 300, 0, false},
      {"        .error \"halfway\"", 300, 1, true},
      {"        .org 0", 300, 0, false},  // warning 170: address 0 written twice
      {"        .assert TOTAL < 10, \"small total\"", 500, 1, false},
  };
  const std::string words("\x01\x00\x00\x00\x45\x23\x01\x00", 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("line: ") + c.bad);
    const std::map<std::string, std::string> files = {{"main.s", language_source(c.bad, c.at)},
                                                      {"words.bin", words}};
    Outcome one = expect_same(files);
    EXPECT_EQ(one.status, c.status) << one.console.substr(0, 2000);
    for (int threads : {1, 4}) {
      Outcome par = assemble(files, threads, 64);
      EXPECT_TRUE(par.pass1_workers);
      EXPECT_EQ(par.pass1_rerun, c.rerun);
      EXPECT_EQ(par.status, one.status);
      EXPECT_EQ(par.console, one.console);
      EXPECT_EQ(par.files, one.files);
    }
  }
}

TEST(ParallelPass1, WorkersDecidedByTheLinesASourceProduces) {
  // Parts of 64 lines: a source of at least five parts' worth of short
  // lines (5,120 bytes) goes to the workers. So does a smaller one with as
  // many lines, or with a macro that makes them; a small one of few lines
  // and no expansion does not.
  std::string many_short;
  for (int i = 0; i < 400; ++i) many_short += "\trtsr\n";
  std::string expanding = "        .macro four reg\n        move 1, \\reg\n        addt \\reg, r2\n"
                          "        subf 1, \\reg\n        rtsr\n        .endm\n";
  for (int i = 0; i < 200; ++i) expanding += "        four r" + std::to_string(i % 8) + "\n";
  std::string few;
  for (int i = 0; i < 50; ++i) few += "        move 1, r1\n";
  const struct {
    const std::string& text;
    bool workers;
  } cases[] = {{many_short, true}, {expanding, true}, {few, false}};
  for (const auto& c : cases) {
    ASSERT_LT(c.text.size(), 5120u);
    Outcome one = assemble({{"main.s", c.text}}, 0, 64);
    EXPECT_EQ(one.status, 0) << one.console.substr(0, 2000);
    Outcome par = assemble({{"main.s", c.text}}, 3, 64);
    EXPECT_EQ(par.pass1_workers, c.workers) << c.text.substr(0, 80);
    EXPECT_FALSE(par.pass1_rerun);
    EXPECT_EQ(par.status, one.status);
    EXPECT_EQ(par.console, one.console);
    EXPECT_EQ(par.files, one.files);
  }
}

TEST(ParallelPasses, MacrosConditionalsAndRepetitionsGiveTheOneThreadRun) {
  const std::string inc = "        step r5, 3\n        rtsr\n";
  // Clean, an error found by a worker of the first pass in an expanded line,
  // an error of the second pass inside an expansion.
  const struct {
    const char* bad;
    int at;
  } cases[] = {
      {"", -1},
      {"        step bogus", 300},
      {"        step r1, undefined_symbol", 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("bad line: ") + c.bad);
    const std::map<std::string, std::string> files = {{"main.s", expansion_source(c.bad, c.at)},
                                                      {"part.inc", inc}};
    Outcome one = expect_same(files);
    EXPECT_EQ(one.status == 0, c.at < 0) << one.console.substr(0, 2000);
    for (int threads : {1, 4}) {
      Outcome par = assemble(files, threads, 64);
      EXPECT_TRUE(par.pass1_workers);
      EXPECT_EQ(par.status, one.status);
      EXPECT_EQ(par.console, one.console);
      EXPECT_EQ(par.files, one.files);
    }
  }
}

}  // namespace vorn
