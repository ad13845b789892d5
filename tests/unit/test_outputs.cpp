// The outputs of a run: no output may be an input or another output (the
// run stops before anything is written), all outputs are put in place
// together or none is, warnings and what the options make of them, and the
// limits under which workers must give what one thread gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diag/messages.h"
#include "file_support.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "run/assembler.h"

using namespace vorn;
using namespace vorn::test_files;

namespace {

// A scratch folder with the built program run in it through the shell.
struct Folder {
  std::string dir;
  Folder() {
    char templ[] = "/tmp/vornasm-outputs-XXXXXX";
    dir = ::mkdtemp(templ);
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  struct Run {
    int status = -1;
    std::string out, err;
  };
  // `limits` goes before the program on the shell line (ulimit ...; ).
  Run run(const std::string& args, const std::string& env = "VORNASM_THREADS=0", const std::string& limits = "") {
    const std::string cmd = "cd '" + dir + "' && (" + limits + " exec env " + env + " '" VORNASM_BIN "' " + args +
                            ") >.out 2>.err; echo $? >.status";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    Run r;
    r.status = std::atoi(read_file(path(".status")).c_str());
    r.out = read_file(path(".out"));
    r.err = read_file(path(".err"));
    ::unlink(path(".status").c_str());
    ::unlink(path(".out").c_str());
    ::unlink(path(".err").c_str());
    return r;
  }
};

bool has_temporary(const std::map<std::string, std::string>& files) {
  for (const auto& [name, text] : files)
    if (name.find(".vornasm-") != std::string::npos) return true;
  return false;
}

// ---- outputs that clash with inputs or with each other -----------------------

TEST(OutputClash, TableOfCases) {
  struct Case {
    const char* what;
    const char* args;
    const char* why;  // the usage-level error, after "vornasm: "
  };
  const Case cases[] = {
      {"dependency file named like the source", "-I include --MD --MF m.s m.s",
       "the dependency file would overwrite the source file m.s"},
      {"dependency file named like an include", "-I include --MD --MF include/h.inc m.s",
       "the dependency file would overwrite the include file include/h.inc"},
      {"log named like an include", "-I include --log include/h.inc m.s",
       "the log file would overwrite the include file include/h.inc"},
      {"dependency file and code file one name", "-I include --MD --MF b/x.cod -o b/x.cod m.s",
       "the code file would overwrite the dependency file b/x.cod"},
      {"code file and log one name", "-I include -o b/y.cod --log b/y.cod m.s",
       "the code file would overwrite the log file b/y.cod"},
      {"the same file by two spellings", "-I include -o ./b/z.cod --log b//z.cod m.s",
       "the code file would overwrite the log file b//z.cod"},
      {"-o gives the log's own name", "-I include -o x.log m.s", "the code file would overwrite the log file x.log"},
      {"--MD with -o ending in .d", "-I include --MD -o y.d m.s",
       "the code file would overwrite the dependency file y.d"},
      {"a source named like its dependency file", "--MD prog.d",
       "the dependency file would overwrite the source file prog.d"},
      {"log name a symbolic link to the source", "-I include --log link.log m.s",
       "the log file would overwrite the source file m.s"},
      {"code file a hard link of an include", "-I include -o hard.cod m.s",
       "the code file would overwrite the include file include/h.inc"},
      {"log a symbolic link to an include", "-I include --log inclink.log m.s",
       "the log file would overwrite the include file include/h.inc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    ::mkdir(f.path("include").c_str(), 0755);
    ::mkdir(f.path("b").c_str(), 0755);
    write_file(f.path("m.s"), "        .include \"h.inc\"\n        stop\n");
    write_file(f.path("include/h.inc"), "        jump\n");
    write_file(f.path("prog.d"), "        stop\n");
    write_file(f.path("b/x.cod"), "earlier code\n");
    ASSERT_EQ(::symlink("m.s", f.path("link.log").c_str()), 0);
    ASSERT_EQ(::symlink("include/h.inc", f.path("inclink.log").c_str()), 0);
    ASSERT_EQ(::link(f.path("include/h.inc").c_str(), f.path("hard.cod").c_str()), 0);
    const auto before = contents(f.dir);
    const auto before_include = contents(f.path("include"));
    const auto before_b = contents(f.path("b"));
    Folder::Run r = f.run(c.args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.err, std::string("vornasm: ") + c.why + "\n");
    // Nothing written, nothing left behind.
    EXPECT_EQ(contents(f.dir), before);
    EXPECT_EQ(contents(f.path("include")), before_include);
    EXPECT_EQ(contents(f.path("b")), before_b);
  }
}

// Outputs that cannot be made are named with the system's reason before the
// assembly starts; nothing is written.
TEST(OutputClash, OutputsThatCannotBeMadeAreReportedFirst) {
  Folder f;
  write_file(f.path("m.s"), "        stop\n");
  Folder::Run r = f.run("-o nodir/main.cod m.s");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("  can not open log-file\n  cannot create nodir/main.log: No such file or directory\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("pass 1"), std::string::npos);
  // A name too long for the folder: reported before pass 1 too.
  const std::string long_name(253, 'n');
  write_file(f.path(long_name + ".s"), "        stop\n");
  r = f.run(long_name + ".s");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("cannot create " + long_name + ".log: File name too long"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("pass 1"), std::string::npos);
  // A file name with a line break: make cannot read it in a rule.
  write_file(f.path("a\nb.s"), "        stop\n");
  r = f.run("--MD 'a\nb.s'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the dependency file cannot name a\\nb.log"), std::string::npos) << r.err;
  EXPECT_EQ(contents(f.dir).count("a\nb.log"), 0u);
  // ... and escaped in the one-line form of a report.
  write_file(f.path("a\nb.s"), "        bogus\n");
  r = f.run("--diagnostics=gnu 'a\nb.s'");
  EXPECT_NE(r.err.find("a\\nb.s:1:9: error: syntax error: undefined instruction mnemo: bogus [61]\n"),
            std::string::npos)
      << r.err;
}

// ---- all outputs or none -----------------------------------------------------

// A failed write of any output leaves every output as it was and removes
// every temporary; the in-memory file system plays the full disk.
TEST(OutputCommit, AFailedOutputLeavesEveryEarlierOneAsItWas) {
  const std::map<std::string, std::string> earlier = {
      {"m.s", "        .include \"h.inc\"\n        stop\n"},
      {"h.inc", "        jump\n"},
      {"m.log", "earlier log\n"},
      {"m.cod", "earlier code\n"},
      {"m.d", "earlier rule\n"}};
  for (const char* full : {"m.log", "m.cod", "m.d"}) {
    SCOPED_TRACE(full);
    MemoryFileSystem fs;
    fs.files = earlier;
    fs.full.insert(full);
    OutBuf console;
    Assembler a(fs, console);
    a.settings.worker_threads = 0;
    const char* argv[] = {"vornasm", "--MD", "m.s", nullptr};
    EXPECT_NE(a.main(3, argv), 0);
    EXPECT_EQ(fs.files, earlier) << console.str();
  }
  // With room: all three replaced, the rule naming the include.
  MemoryFileSystem fs;
  fs.files = earlier;
  OutBuf console;
  Assembler a(fs, console);
  const char* argv[] = {"vornasm", "--MD", "m.s", nullptr};
  EXPECT_EQ(a.main(3, argv), 0);
  EXPECT_EQ(fs.files["m.d"], "m.cod m.log: m.s h.inc\n\nh.inc:\n");
  EXPECT_NE(fs.files["m.cod"], earlier.at("m.cod"));
  EXPECT_NE(fs.files["m.log"], earlier.at("m.log"));
  EXPECT_EQ(fs.files.size(), earlier.size());
}

// The old case: a dependency file in a missing folder no longer lets the
// code file be replaced.
TEST(OutputCommit, MissingFolderOfTheDependencyFileReplacesNothing) {
  Folder f;
  ::mkdir(f.path("build").c_str(), 0755);
  ::mkdir(f.path("src").c_str(), 0755);
  write_file(f.path("src/main.s"), "        stop\n");
  write_file(f.path("build/main.cod"), "earlier\n");
  const auto before = contents(f.path("build"));
  Folder::Run r = f.run("--MD --MF nodir/main.d -o build/main.cod src/main.s");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("cannot create nodir/main.d: No such file or directory"), std::string::npos) << r.out;
  EXPECT_EQ(contents(f.path("build")), before);
  EXPECT_FALSE(has_temporary(contents(f.dir)));
}

// A console whose reader went away: no temporary is left, the outputs are
// what they would have been, the status is not success.
TEST(OutputCommit, ClosedPipeOnTheConsole) {
  Folder f;
  std::string source;
  for (int i = 0; i < 5000; ++i) source += "        bogus\n";
  write_file(f.path("e.s"), source);
  const std::string cmd = "cd '" + f.dir + "' && VORNASM_THREADS=0 '" VORNASM_BIN "' e.s | head -1 >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  const auto files = contents(f.dir);
  EXPECT_FALSE(has_temporary(files));
  ASSERT_EQ(files.count("e.log"), 1u);
  EXPECT_NE(files.at("e.log").find("#5000 error(61)"), std::string::npos);
}

// ---- warnings ---------------------------------------------------------------

struct WarningRun {
  int status = 0;
  std::string console, errors, log, cod;
  bool has_cod = false;
};

WarningRun assemble(const std::string& source, std::vector<const char*> options) {
  MemoryFileSystem fs;
  fs.files["w.s"] = source;
  OutBuf console, errors;
  Assembler a(fs, console, &errors);
  std::vector<const char*> argv = {"vornasm", "--diagnostics=gnu"};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back("w.s");
  argv.push_back(nullptr);
  WarningRun r;
  r.status = a.main(static_cast<int>(argv.size() - 1), argv.data());
  r.console = console.str();
  r.errors = errors.str();
  r.log = fs.files["w.log"];
  r.has_cod = fs.files.count("w.cod") != 0;
  if (r.has_cod) r.cod = fs.files["w.cod"];
  return r;
}

TEST(Warnings, TableOfCases) {
  struct Case {
    const char* what;
    const char* source;
    int number;
    int count;          // warnings the source gives
    const char* text;   // the extra text of the first, "" for none
  };
  const Case cases[] = {
      {".byte out of range, once per line", "        .data\n        .byte 300, -200\n        .byte -129\n", 166, 2,
       "300"},
      {".byte at the ends of its range is fine, .short past it is not",
       "        .data\n        .byte -128, 255\n        .short 70000\n", 167, 1, "70000"},
      {".short below its range", "        .data\n        .short -32769, 65535\n", 167, 1, "-32769"},
      {"data line in the text section with values dropped", "        .byte 7, 8, 9\n        .ascii \"xy\"\n", 168, 2,
       ""},
      {"text word wider than 20 bits", "        .long 0x123456\n        .long 0xFFFFF\n", 169, 1, "1193046"},
      {"negative text word", "        .byte -1\n", 169, 1, "-1"},
      {".space in the text section with a wide value, once per line; none for a block of no words",
       "        .space 3, 0x100000\n        .space 0, -1\n        .space 2, 0xFFFFF\n        .space 1, -2\n", 169, 2,
       "1048576"},
      {".space in the data section with a value outside a byte, once per line; none for a block of no bytes",
       "        .data\n        .space 3, 0x100\n        .space 0, 300\n        .space 2, -128\n        .space 1, -129\n", 166,
       2, "256"},
      {"org back over code: one warning per run of addresses",
       "        stop\n        stop\n        stop\n        .org 1\n        jump\n        jump\n        jump\n", 170, 1,
       "text address 0x0001 first written in line 2 of file: w.s"},
      {"two separate runs over earlier code",
       "        stop\n        stop\n        stop\n        stop\n        .org 0\n        jump\n        .org 3\n"
       "        jump\n",
       170, 2, "text address 0x0000 first written in line 1 of file: w.s"},
      {"data written twice, through a repetition",
       "        .data\n        .rept 2\n        .org 4\n        .short 1\n        .endr\n", 170, 1,
       "data address 0x0004 first written in line 2 of file: w.s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head = "warning(" + std::to_string(c.number) + ")";
    // As warnings: the run succeeds, the code file is written.
    WarningRun plain = assemble(c.source, {});
    EXPECT_EQ(plain.status, 0) << plain.console;
    EXPECT_TRUE(plain.has_cod);
    EXPECT_NE(plain.console.find("#1 " + head), std::string::npos) << plain.console;
    EXPECT_NE(plain.console.find("#" + std::to_string(c.count) + " " + head), std::string::npos) << plain.console;
    EXPECT_EQ(plain.console.find("#" + std::to_string(c.count + 1) + " warning"), std::string::npos)
        << plain.console;
    EXPECT_NE(plain.console.find("  " + std::string(message_text(c.number)) + "\n" +
                                 (*c.text ? "  " + std::string(c.text) + "\n" : std::string())),
              std::string::npos)
        << plain.console;
    EXPECT_NE(plain.console.find("  error(s):   0\n  warning(s): " + std::to_string(c.count) + "\n\n"),
              std::string::npos)
        << plain.console;
    EXPECT_NE(plain.log.find("#1 " + head), std::string::npos);
    EXPECT_NE(plain.errors.find(": warning: " + std::string(message_text(c.number))), std::string::npos)
        << plain.errors;
    EXPECT_EQ(plain.errors.find(": error: "), std::string::npos);

    // --fatal-warnings: errors, no code file, the status counts them.
    WarningRun fatal = assemble(c.source, {"--fatal-warnings"});
    EXPECT_EQ(fatal.status, c.count);
    EXPECT_FALSE(fatal.has_cod);
    EXPECT_NE(fatal.console.find("#1 error(" + std::to_string(c.number) + ")"), std::string::npos);
    EXPECT_EQ(fatal.console.find("warning"), std::string::npos);
    EXPECT_NE(fatal.errors.find(": error: " + std::string(message_text(c.number))), std::string::npos);

    // -w (and -w over --fatal-warnings): nothing said, the same code file,
    // and the console and log of a run without warnings.
    for (std::vector<const char*> opts : {std::vector<const char*>{"-w"}, std::vector<const char*>{"--no-warn"},
                                          std::vector<const char*>{"--fatal-warnings", "-w"}}) {
      WarningRun quiet = assemble(c.source, opts);
      EXPECT_EQ(quiet.status, 0);
      EXPECT_EQ(quiet.cod, plain.cod);
      EXPECT_EQ(quiet.console.find("warning"), std::string::npos) << quiet.console;
      EXPECT_EQ(quiet.log.find("warning"), std::string::npos);
      EXPECT_EQ(quiet.errors, "");
    }
  }
}

// A source without warnings prints what it printed before warnings existed:
// no summary line of them.
TEST(Warnings, NoWarningNoSummaryLine) {
  WarningRun r = assemble("        .data\n        .byte -128, 255\n        .short -32768, 65535\n", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console.find("warning"), std::string::npos);
  EXPECT_NE(r.console.find("\n  error(s):   0\n\n"), std::string::npos);
}

// ---- true messages, the command line -----------------------------------------

TEST(Messages, CommandLineValuesAndTheStopLine) {
  MemoryFileSystem fs;
  fs.files["p.s"] = "        bogus\n        .long X\n        stop\n";
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out;  // a text the console (or standard error) holds; "" none
    bool on_errors;
  };
  const Case cases[] = {
      {{"-DX=99999999999", "p.s"}, 1, "bad value \"99999999999\" for -D X", true},
      {{"-DX=-2147483649", "p.s"}, 1, "bad value \"-2147483649\" for -D X", true},
      {{"--max-errors=", "p.s"}, 1, "option --max-errors needs a value", true},
      {{"--diagnostics=", "p.s"}, 1, "option --diagnostics needs a value", true},
      {{"--max-errors=1", "p.s"}, 1, "  - stopped after 1 error (--max-errors)\n", false},
  };
  for (const Case& c : cases) {
    MemoryFileSystem copy(fs);
    OutBuf console, errors;
    Assembler a(copy, console, &errors);
    std::vector<const char*> argv = {"vornasm"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    EXPECT_EQ(a.main(static_cast<int>(argv.size() - 1), argv.data()), c.status);
    const std::string& where = c.on_errors ? errors.str() : console.str();
    EXPECT_NE(where.find(c.out), std::string::npos) << where;
  }
  // The stop line only when lines were left unread: the error limit reached
  // at the last line says nothing of stopping.
  MemoryFileSystem last;
  last.files["p.s"] = "        stop\n        bogus\n";
  OutBuf console;
  Assembler a(last, console);
  const char* argv[] = {"vornasm", "--max-errors=1", "p.s", nullptr};
  EXPECT_EQ(a.main(3, argv), 1);
  EXPECT_EQ(console.str().find("stopped"), std::string::npos) << console.str();
}

TEST(Messages, LaterDefinitionWinsAndFullRange) {
  MemoryFileSystem fs;
  fs.files["p.s"] = "        .data\n        .long X, Y, Z\n";
  OutBuf console;
  Assembler a(fs, console);
  const char* argv[] = {"vornasm", "-DX=1", "-DX=2", "-DY=4294967295", "-DZ=-2147483648", "p.s", nullptr};
  EXPECT_EQ(a.main(6, argv), 0) << console.str();
  EXPECT_NE(fs.files["p.cod"].find("D-00000000 12  02 00 00 00 FF FF FF FF 00 00 00 80"), std::string::npos)
      << fs.files["p.cod"];
}

// -q: a clean run prints nothing; reports still appear.
TEST(Messages, QuietCleanRunPrintsNothing) {
  MemoryFileSystem fs;
  fs.files["p.s"] = "        stop\n";
  fs.files["e.s"] = "        bogus\n";
  OutBuf clean, failed;
  Assembler a(fs, clean);
  const char* ok_argv[] = {"vornasm", "-q", "p.s", nullptr};
  EXPECT_EQ(a.main(3, ok_argv), 0);
  EXPECT_EQ(clean.str(), "");
  Assembler b(fs, failed);
  const char* bad_argv[] = {"vornasm", "-q", "e.s", nullptr};
  EXPECT_EQ(b.main(3, bad_argv), 1);
  EXPECT_NE(failed.str().find("#1 error(61)"), std::string::npos);
  EXPECT_NE(failed.str().find("  error(s):   1\n"), std::string::npos);
}

// ---- limits: workers give what one thread gives --------------------------------

TEST(Limits, WorkersAgainstOneThread) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need descriptors and address space of their own";
#endif
  struct Case {
    const char* what;
    std::string limits;
    const char* source;
  };
  // The address-space limits lie where the worker budget allows one or two
  // workers: each thread with a memory arena of its own took 64 MiB of the
  // address space, and the run failed with 102 where one thread had room.
  const Case cases[] = {
      {"nine descriptors, includes three deep", "ulimit -n 9;", "m.s"},
      {"twelve descriptors", "ulimit -n 12;", "m.s"},
      {"address space 170,000 KiB, a million lines", "ulimit -v 170000;", "big.s"},
      {"address space 190,000 KiB, a million lines", "ulimit -v 190000;", "big.s"},
      {"address space 330,000 KiB, a million lines", "ulimit -v 330000;", "big.s"},
  };
  Folder f;
  ::mkdir(f.path("inc").c_str(), 0755);
  write_file(f.path("inc/a.inc"), "        .include \"inc/b.inc\"\n");
  write_file(f.path("inc/b.inc"), "        .include \"inc/c.inc\"\n");
  write_file(f.path("inc/c.inc"), "        stop\n");
  std::string source;
  for (int i = 0; i < 40000; ++i)
    source += i % 400 == 0 ? "        .include \"inc/a.inc\"\n" : "        move " + std::to_string(i % 500) + ", r1\n";
  write_file(f.path("m.s"), source);
  // A million lines, an origin back to 0 every 60,000 words (-w: they
  // write over each other).
  std::string big;
  big.reserve(22u << 20);
  for (int i = 0; i < 1000000; ++i) {
    if (i % 60000 == 0) big += "        .org 0\n";
    big.append("        move ").append(std::to_string(i % 500)).append(", r1\n");
  }
  write_file(f.path("big.s"), big);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string base = std::string(c.source).substr(0, std::string(c.source).size() - 2);
    const std::string args = std::string("-w ") + c.source;
    Folder::Run one = f.run(args, "VORNASM_THREADS=0", c.limits);
    ASSERT_EQ(one.status, 0) << one.out;
    const std::string log = read_file(f.path(base + ".log")), cod = read_file(f.path(base + ".cod"));
    for (const char* threads : {"VORNASM_THREADS=15", "VORNASM_THREADS=4", ""}) {
      Folder::Run many = f.run(args, threads, c.limits);
      EXPECT_EQ(many.status, 0) << threads << "\n" << many.out.substr(0, 2000);
      EXPECT_EQ(many.out, one.out) << threads;
      EXPECT_TRUE(read_file(f.path(base + ".log")) == log) << threads;
      EXPECT_TRUE(read_file(f.path(base + ".cod")) == cod) << threads;
    }
  }
}

// ---- reports on expanded lines are bounded -------------------------------------

TEST(Limits, ReportsOnExpandedLinesAreBounded) {
  // Pass 1: a missing include in two nested repetitions of 65,535. Pass 2:
  // undefined names in repetitions spread over many parts of the source,
  // with the workers in parts of one line, as in one thread.
  std::string spread;
  for (int i = 0; i < 24; ++i) spread += "        stop\n        .rept 500\n        jpsr nowhere\n        .endr\n";
  const std::string sources[] = {
      "        .rept 65535\n        .rept 65535\n        .include \"missing.inc\"\n        .endr\n        .endr\n",
      spread,
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source.substr(0, 60));
    std::string one_console, one_log;
    for (int threads : {0, 3}) {
      MemoryFileSystem fs;
      fs.files["r.s"] = source;
      OutBuf console;
      Assembler a(fs, console);
      a.settings.worker_threads = threads;
      a.settings.part_lines = 1;
      EXPECT_EQ(a.run_source("r.s"), 255);
      const std::string& c = console.str();
      EXPECT_NE(c.find("#10000 error("), std::string::npos);
      EXPECT_NE(c.find("#10001 error(172)"), std::string::npos);
      EXPECT_EQ(c.find("#10002 "), std::string::npos);
      EXPECT_NE(c.find("  error(s):   10001\n"), std::string::npos);
      if (threads == 0) {
        one_console = c;
        one_log = fs.files["r.log"];
      } else {
        EXPECT_TRUE(c == one_console) << "workers and one thread differ on the console";
        EXPECT_TRUE(fs.files["r.log"] == one_log) << "workers and one thread differ in the log";
        if (source == spread) {
          EXPECT_GT(a.facts().pass2_parts, 1u);
        }
      }
    }
  }
}

}  // namespace

namespace {

// SIGTERM at any moment of a run: afterwards the folder holds either every
// old output or every new one, never a mix, and no temporary.
TEST(OutputCommit, TerminatedRunLeavesAllOldOrAllNewOutputs) {
  Folder f;
  std::string source;
  for (int i = 0; i < 20000; ++i) source += "        move " + std::to_string(i % 500) + ", r1\n";
  write_file(f.path("s.s"), source);
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(f.run("s.s").status, 0);
  // The signals are spread over one and a half times a whole run (its end
  // included), however fast the build is.
  const auto run_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin).count();
  const std::string new_log = read_file(f.path("s.log")), new_cod = read_file(f.path("s.cod"));
  int old_seen = 0, new_seen = 0;
  for (int round = 0; round < 120; ++round) {
    write_file(f.path("s.log"), "old log\n");
    write_file(f.path("s.cod"), "old code\n");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(f.dir.c_str()) != 0) ::_exit(126);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("VORNASM_THREADS", "0", 1);
      ::execl(VORNASM_BIN, "vornasm", "s.s", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::usleep(static_cast<useconds_t>(run_us * 3 / 2 * ((round * 37) % 120) / 120));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string log = read_file(f.path("s.log")), cod = read_file(f.path("s.cod"));
    const bool old_log = log == "old log\n", old_cod = cod == "old code\n";
    EXPECT_TRUE(old_log || log == new_log) << "round " << round;
    EXPECT_TRUE(old_cod || cod == new_cod) << "round " << round;
    EXPECT_EQ(old_log, old_cod) << "round " << round << ": a new output beside an old one";
    EXPECT_FALSE(has_temporary(contents(f.dir))) << "round " << round;
    (old_log ? old_seen : new_seen) += 1;
  }
  // Both outcomes happened: the signals came before and after the commit.
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 0);
}

}  // namespace
