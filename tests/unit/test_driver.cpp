// The run as a whole: arguments, output names, the gates between passes,
// the exit status.
#include <gtest/gtest.h>

#include <string>

#include "run/assembler.h"

using namespace vorn;

namespace {

// Each test runs a source through one Assembler over an in-memory file system and console, then
// checks the files, the console text and the exit status. run stores the source under its name,
// builds a fresh Assembler and keeps the status. Neither fs nor console is cleared by run, so a
// test takes a new AsmRun for each independent run. Switches of fs, such as unreadable or
// refuse_writes, must be set before run is called.
struct AsmRun {
  MemoryFileSystem fs;
  OutBuf console;
  int status = -1;
  int run(const std::string& name, const std::string& source) {
    fs.files[name] = source;
    Assembler a(fs, console);
    status = a.run_source(name);
    return status;
  }
  bool has(const std::string& name) const { return fs.files.count(name) != 0; }
  // A file that was not written makes at throw and so fails the test; operator[] would quietly add
  // an empty file and make a later has return true.
  const std::string& file(const std::string& name) { return fs.files.at(name); }
};

}  // namespace

// An argc of 1 leaves only the program name, and 3 gives two sources. Both print the banner and
// the message but stop before the error count, and the status is still 1.
TEST(Driver, WrongArgumentCountReports101AndWritesNothing) {
  for (int argc : {1, 3}) {
    MemoryFileSystem fs;
    OutBuf console;
    Assembler a(fs, console);
    const char* argv[] = {"vornasm", "a.s", "b.s", nullptr};
    EXPECT_EQ(a.main(argc, argv), 1);
    EXPECT_TRUE(fs.files.empty());
    const std::string& c = console.str();
    EXPECT_NE(c.find("                 Vorn Assembler\n"), std::string::npos);
    EXPECT_NE(c.find("  missing or too many arguments\n\n"), std::string::npos);
    EXPECT_EQ(c.find("error(s)"), std::string::npos);  // no summary
  }
}

// Only a dot in the last path component, and not at its start, begins an extension. So
// "dir.v2/prog" keeps its directory whole and gains ".log", ".hidden" becomes ".hidden.log", and
// "a.b.s" loses just its last part to give "a.b.log".
TEST(Driver, OutputNames) {
  struct Case {
    const char* source;
    const char* log;
  };
  const Case cases[] = {
      {"prog.s", "prog.log"},       {"prog", "prog.log"},
      {"../prog", "../prog.log"},   {"dir.v2/prog", "dir.v2/prog.log"},
      {".hidden", ".hidden.log"},   {"dir/.hidden", "dir/.hidden.log"},
      {"a.b.s", "a.b.log"},         {"dir/x.y/p.asm", "dir/x.y/p.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(Assembler::output_name(c.source, ".log"), c.log) << c.source;
}

// With no lines at all both passes still run, and the code file is created with nothing in it;
// file would throw if it were missing.
TEST(Driver, EmptySourceIsErrorFree) {
  AsmRun r;
  EXPECT_EQ(r.run("e.s", ""), 0);
  EXPECT_EQ(r.file("e.cod"), "");
  EXPECT_NE(r.console.str().find("  - pass 2\n"), std::string::npos);
  EXPECT_NE(r.file("e.log").find("    text size [20-bit words]:       0\n"), std::string::npos);
}

// The unknown mnemonic is found in pass 1, and that alone keeps pass 2 from starting. The log is
// still finished with its label listing and statistics, while the console gets only the report and
// the count.
TEST(Driver, ErrorInPass1StopsPass2AndTheCodeFile) {
  AsmRun r;
  EXPECT_EQ(r.run("p.s", "lab:\n        bogus\nlab2:\n"), 1);
  const std::string& c = r.console.str();
  EXPECT_NE(c.find("  - pass 1\n"), std::string::npos);
  EXPECT_EQ(c.find("  - pass 2"), std::string::npos);
  EXPECT_EQ(c.find("writing code file"), std::string::npos);
  EXPECT_EQ(c.find("Assembler Statistics"), std::string::npos);
  EXPECT_NE(c.find("\n  error(s):   1\n\n"), std::string::npos);
  EXPECT_FALSE(r.has("p.cod"));
  // The whole log is compared, so a change of spacing shows here. Both labels stand at T-0000
  // because the rejected line between them takes no word, and the text size stays 0 for the same
  // reason.
  EXPECT_EQ(r.file("p.log"),
            "#1 error(61) in line 2 of file: p.s\n"
            "  syntax error: undefined instruction mnemo\n"
            "  bogus\n"
            "\n"
            "\n"
            "\n - label listing\n\n"
            "  lab                 T-0000\n"
            "  lab2                T-0000\n"
            "\n\n"
            " - Assembler Statistics:\n\n"
            "    text size [20-bit words]:       0\n"
            "    data size [bytes]:              0\n"
            "    symbols:                        2\n");
}

// Replacing the extension of "x.log" by ".log" gives the source's own name. The comparison has to
// come before the log is opened for writing, or the source would be lost before pass 1 could read
// it.
TEST(Driver, LogThatWouldBeTheSourceIsRefused) {
  AsmRun r;
  std::string source = "        stop\n";
  EXPECT_EQ(r.run("x.log", source), 1);
  EXPECT_EQ(r.file("x.log"), source);  // untouched
  EXPECT_FALSE(r.has("x.cod"));
  const std::string& c = r.console.str();
  EXPECT_NE(c.find("  output file would overwrite the source file\n  x.log\n\n"), std::string::npos);
  EXPECT_EQ(c.find("  - pass 1"), std::string::npos);
  EXPECT_NE(c.find("  error(s):   1"), std::string::npos);
}

// Here the log name, x.log, differs from the source and only the code file's name collides. The
// source must be unchanged and the report carries number 136.
TEST(Driver, CodeFileThatWouldBeTheSourceIsRefused) {
  AsmRun r;
  std::string source = "        stop\n";
  EXPECT_EQ(r.run("x.cod", source), 1);
  EXPECT_EQ(r.file("x.cod"), source);
  EXPECT_NE(r.console.str().find("#1 error(136)\n  output file would overwrite the source file\n  x.cod\n"),
            std::string::npos);
}

// The source exists in fs but is marked unreadable, so this covers a failing read rather than a
// missing name. The run ends before the first pass heading and leaves no code file.
TEST(Driver, UnreadableSourceIs105BeforeAnyPass) {
  AsmRun r;
  r.fs.unreadable["d.s"] = true;
  EXPECT_EQ(r.run("d.s", "        stop\n"), 1);
  EXPECT_NE(r.console.str().find("  can not open source-file\n  d.s\n\n"), std::string::npos);
  EXPECT_EQ(r.console.str().find("  - pass 1"), std::string::npos);
  EXPECT_FALSE(r.has("d.cod"));
}

// A source that cannot be opened or read writes no log: an earlier log
// stays as it was, and the console is the report and the count alone.
TEST(Driver, MissingOrUnreadableSourceIs105AndLeavesTheLog) {
  const std::string earlier = "the log of an earlier run\n";
  // The first round has no source file at all, the second has one that cannot be read. Both must
  // give the same console text and the same status.
  for (bool unreadable : {false, true}) {
    MemoryFileSystem fs;
    fs.files["none.log"] = earlier;
    if (unreadable) {
      fs.files["none.s"] = "        stop\n";
      fs.unreadable["none.s"] = true;
    }
    OutBuf console;
    Assembler a(fs, console);
    EXPECT_EQ(a.run_source("none.s"), 1);
    // The banner is taken from the output itself, as everything before the report, so the next
    // check pins all that follows without repeating the banner's text. If the report were missing,
    // find would give npos, the banner would be the whole output, and the comparison would fail.
    const std::string banner = console.str().substr(0, console.str().find("  can not"));
    EXPECT_EQ(console.str(), banner + "  can not open source-file\n  none.s\n\n\n\n  error(s):   1\n\n");
    EXPECT_EQ(fs.files.at("none.log"), earlier);
    EXPECT_EQ(fs.files.count("none.cod"), 0u);
  }
  // Without an earlier log none is made.
  MemoryFileSystem fs;
  OutBuf console;
  Assembler a(fs, console);
  EXPECT_EQ(a.run_source("none.s"), 1);
  // The map being empty shows that the failed attempt added neither a log nor an entry for the
  // source.
  EXPECT_TRUE(fs.files.empty());
}

// refuse_writes makes the creation of the log fail, while run puts the source into the map
// directly and so is not affected. The report names the file and the system's reason, and no pass
// starts.
TEST(Driver, LogFileThatCannotBeCreatedIs100) {
  AsmRun r;
  r.fs.refuse_writes = true;
  EXPECT_EQ(r.run("p.s", "        stop\n"), 1);
  const std::string& c = r.console.str();
  EXPECT_NE(c.find("  can not open log-file\n  cannot create p.log: Permission denied\n\n"), std::string::npos);
  EXPECT_EQ(c.find("  - pass 1"), std::string::npos);
  EXPECT_NE(c.find("  error(s):   1"), std::string::npos);
}

// On POSIX systems a parent sees only the low eight bits of an exit status: 300 would arrive as
// 44, and 256 errors would look like success. The cap applies to the status alone; the console
// still prints 300.
TEST(Driver, ExitStatusIsCappedAt255) {
  std::string source;
  for (int i = 0; i < 300; ++i) source += "        bogus\n";
  AsmRun r;
  EXPECT_EQ(r.run("many.s", source), 255);
  EXPECT_NE(r.console.str().find("  error(s):   300\n"), std::string::npos);
}

// A symbol table or address counter that outlived its run would make the second round define x
// twice or place stop at another address. The code line also shows the byte order: the word
// 0xC0045 is written as four bytes, lowest first, 45 00 0C 00.
TEST(Driver, ManyRunsInOneProcessAreIndependent) {
  for (int i = 0; i < 3; ++i) {
    AsmRun r;
    EXPECT_EQ(r.run("a.s", "x:\n        stop\n"), 0) << i;
    EXPECT_EQ(r.file("a.cod"), "T-00000000 04  45 00 0C 00\nS-00000000 T x\n") << i;
  }
}

// The end of the file must close the last line as a line feed does; the code is the same as for a
// terminated line.
TEST(Driver, LastLineWithoutLineFeedIsReadWhole) {
  AsmRun r;
  EXPECT_EQ(r.run("n.s", "        stop"), 0);
  EXPECT_EQ(r.file("n.cod"), "T-00000000 04  45 00 0C 00\n");
}

// The log has to repeat all 5,000 characters of the comment. The jump at T0001 shows that the long
// line counted as one statement and that reading went on at the right place after it.
TEST(Driver, LongLinesAreReadWhole) {
  AsmRun r;
  std::string comment(5000, 'c');
  EXPECT_EQ(r.run("l.s", "        stop ; " + comment + "\n        jump\n"), 0);
  EXPECT_NE(r.file("l.log").find("T0000 C0045          stop ; " + comment + "\n"), std::string::npos);
  EXPECT_NE(r.file("l.log").find("T0001 C0005          jump\n"), std::string::npos);
}

TEST(Driver, StorageIsBoundedNotTheMachinesMemory) {
  // Every ".p2align 16" after a byte asks for almost 64 KiB of zeros, each
  // in a region of its own.
  std::string source = "        .data\n";
  // One byte plus the fill to the next multiple of 65,536 makes 65,536 bytes, or 256 blocks of 256
  // bytes, for each round.
  for (int i = 0; i < 40; ++i) source += "        .org 0\n        .byte 1\n        .p2align 16\n";
  MemoryFileSystem fs;
  fs.files["big.s"] = source;
  OutBuf console;
  Assembler a(fs, console);
  // The limit must be set before run_source. One round needs 256 blocks and fits in 300, while two
  // would need 512, so the store fills up in the second.
  a.settings.max_code_blocks = 300;  // room for one fill, not for forty
  int status = a.run_source("big.s");
  EXPECT_GT(status, 0);
  EXPECT_EQ(fs.files.count("big.cod"), 0u);
  const std::string& c = console.str();
  // The first report on the console is the one checked, since later errors could hide a wrong
  // first one. The 11 characters compared are exactly the length of " error(171)".
  size_t first = c.find(" error(");
  ASSERT_NE(first, std::string::npos);
  // A limit of the store, not the machine's memory, and named as such.
  EXPECT_EQ(c.compare(first, 11, " error(171)"), 0);
  EXPECT_NE(c.find("  code and data need more blocks than the code store may hold\n  300 blocks of 256 bytes\n\n"),
            std::string::npos);
  EXPECT_EQ(c.find("error(102)"), std::string::npos);
  // The statistics still count what the source asked for.
  EXPECT_NE(fs.files.at("big.log").find("    data size [bytes]:              2621440\n"), std::string::npos);
}

// The text memory holds exactly 65,536 words: one more is error 143 (in
// pass 1, at the line of the 65,537th word, once).
TEST(Driver, TextMemoryEndsAtWord0xFFFF) {
  // 65,536 one-word instructions take the addresses 0 to 0xFFFF and must pass without an error.
  // The second source goes two words beyond, and its status of 1 shows that the jump after the
  // first overflow adds no report.
  std::string full;
  for (int i = 0; i < 65536; ++i) full += "        stop\n";
  AsmRun ok;
  EXPECT_EQ(ok.run("full.s", full), 0);
  AsmRun over;
  EXPECT_EQ(over.run("over.s", full + "        stop\n        jump\n"), 1);
  EXPECT_NE(over.console.str().find("#1 error(143) in line 65537 of file: over.s\n"
                                    "  text memory overflow: address above 0xFFFF\n\n"),
            std::string::npos);
  EXPECT_FALSE(over.has("over.cod"));
}

// Local-label names stay distinct past 10,000 definitions of one digit: the
// first 10,000 as L1I0000..L1I9999, then with more digits.
TEST(Driver, LocalLabelNamesPastTenThousand) {
  // The three counts stand on both sides of the change from four digits to five. Definitions are
  // numbered from 0, so 10,000 of them end at L1I9999 and the name L1I10000 needs one more. Each
  // rtsr takes one word, so a label's number is also its address: 9999 is 0x270f.
  for (int n : {10000, 10001, 10002}) {
    std::string src;
    for (int i = 0; i < n; ++i) src += "1:      rtsr\n";
    src += "        bral 1b\n";
    AsmRun r;
    EXPECT_EQ(r.run("l.s", src), 0) << n;
    const std::string& log = r.file("l.log");
    EXPECT_NE(log.find("  L1I9999             T-270f\n"), std::string::npos) << n;
    if (n > 10000) {
      EXPECT_NE(log.find("  L1I10000            T-2710\n"), std::string::npos) << n;
    }
    if (n > 10001) {
      EXPECT_NE(log.find("  L1I10001            T-2711\n"), std::string::npos) << n;
    }
    // The branch goes to the last definition.
    char word[16];
    std::snprintf(word, sizeof word, "T%04X ", n);
    EXPECT_NE(log.find(std::string(word)), std::string::npos) << n;
  }
  // A reference to a definition that does not exist names it the same way.
  std::string src;
  // The 10,000 definitions use up the numbers 0 to 9999, so the forward reference 1f stands for
  // number 10000. Only pass 2 can tell that it never comes.
  for (int i = 0; i < 10000; ++i) src += "1:      rtsr\n";
  src += "        jpsr 1f\n";
  AsmRun r;
  EXPECT_EQ(r.run("f.s", src), 1);
  EXPECT_NE(r.console.str().find("  pass 2 undefined symbol\n  L1I10000\n"), std::string::npos);
}

// Error 76 shows the whole line as its text, zero bytes included.
TEST(Driver, DigitInColumnOneShowsTheWholeLine) {
  AsmRun r;
  // The length of 6 is needed because the text holds a zero byte: a string built from the pointer
  // alone would end after "7x", and the test would no longer reach the bytes behind it.
  const std::string line("7x\0y z", 6);
  EXPECT_EQ(r.run("z.s", line + "\n"), 2);  // 76, then 33 for the number 7
  EXPECT_NE(r.file("z.log").find("  syntax error: missing ':' or illegal 1st character of global label\n  " + line +
                                 "\n\n"),
            std::string::npos);
}

// A wrong command line is one line naming the problem and the usage line on
// standard error, exit status 1, nothing on the console and no file.
TEST(CommandLine, UsageErrors) {
  struct Case {
    std::vector<const char*> args;
    const char* problem;
  };
  // An unknown letter in a joined group is reported with the whole argument, as in "-qx". A long
  // option with nothing after its "=" counts as lacking its value. A -D name must not be a
  // register, and its value must be a plain number, so "1+2" is refused.
  const Case cases[] = {
      {{"--bogus", "p.s"}, "unknown option --bogus"},
      {{"-x", "p.s"}, "unknown option -x"},
      {{"-qx", "p.s"}, "unknown option -qx"},
      {{"-gq", "p.s"}, "unknown option -gq"},
      {{"-w0", "p.s"}, "unknown option -w0"},
      {{"p.s", "-o"}, "option -o needs a value"},
      {{"p.s", "-I"}, "option -I needs a value"},
      {{"--log"}, "option --log needs a value"},
      {{"--log=", "p.s"}, "option --log needs a value"},
      {{"--MF"}, "option --MF needs a value"},
      {{"--max-errors", "x", "p.s"}, "bad value \"x\" of --max-errors (a count from 1)"},
      {{"--max-errors=0", "p.s"}, "bad value \"0\" of --max-errors (a count from 1)"},
      {{"--diagnostics=xml", "p.s"}, "bad value \"xml\" of --diagnostics (gnu, json or plain)"},
      {{"-D", "1x", "p.s"}, "bad name \"1x\" for -D"},
      {{"-D=3", "p.s"}, "bad name \"\" for -D"},
      {{"-Dr1=3", "p.s"}, "bad name \"r1\" for -D"},
      {{"-DX=zz", "p.s"}, "bad value \"zz\" for -D X (a number from -2147483648 to 4294967295)"},
      {{"-DX=1+2", "p.s"}, "bad value \"1+2\" for -D X (a number from -2147483648 to 4294967295)"},
      {{"--quiet=yes", "p.s"}, "option --quiet takes no value"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.files["p.s"] = "        stop\n";
    OutBuf console, errors;
    // The third argument collects what would go to standard error, apart from the console, so the
    // test can require that the console stays empty.
    Assembler a(fs, console, &errors);
    std::vector<const char*> argv = {"vornasm"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The list ends in a null pointer as the argv of a C program does, and the argc passed below
    // is one less than its size so as not to count it.
    argv.push_back(nullptr);
    EXPECT_EQ(a.main(static_cast<int>(argv.size()) - 1, argv.data()), 1) << c.problem;
    EXPECT_EQ(errors.str(), std::string("vornasm: ") + c.problem + "\nusage: vornasm [OPTION]... SOURCE\n");
    EXPECT_EQ(console.str(), "") << c.problem;
    // The one file left is the source put there above, so no log, code file or dependency file was
    // made.
    EXPECT_EQ(fs.files.size(), 1u) << c.problem;
  }
}

// Zero or two sources, options or not, is error 101 as always.
TEST(CommandLine, OneSourceExactly) {
  // args is a copy of each list because the program name and the closing null are added to it. The
  // first list has an option but no source, the others have two sources, and -q does not silence
  // the report in either case.
  for (std::vector<const char*> args : {std::vector<const char*>{"-q"}, {"a.s", "b.s"}, {"-q", "a.s", "b.s"}}) {
    MemoryFileSystem fs;
    OutBuf console, errors;
    Assembler a(fs, console, &errors);
    args.insert(args.begin(), "vornasm");
    args.push_back(nullptr);
    EXPECT_EQ(a.main(static_cast<int>(args.size()) - 1, args.data()), 1);
    EXPECT_NE(console.str().find("  missing or too many arguments\n\n"), std::string::npos);
    EXPECT_TRUE(fs.files.empty());
  }
}

// Help is answered even with a source on the command line: the status is 0 and p.s is not
// assembled, which the unchanged file count shows.
TEST(CommandLine, HelpAndVersion) {
  MemoryFileSystem fs;
  fs.files["p.s"] = "        stop\n";
  OutBuf console;
  Assembler a(fs, console);
  const char* help[] = {"vornasm", "--help", "p.s", nullptr};
  EXPECT_EQ(a.main(3, help), 0);
  for (const char* option : {"-o FILE", "--log FILE", "-I DIR", "-D NAME[=VALUE]", "--MD", "--MF FILE",
                             "--diagnostics=gnu", "--diagnostics=json", "--diagnostics=plain", "-q, --quiet", "--max-errors N",
                             "-h, --help", "--version", "--"}) {
    // The two spaces before and the one after pin an option to its place at the start of a help
    // line, so that "--" is not found inside a longer option.
    EXPECT_NE(console.str().find("  " + std::string(option) + " "), std::string::npos) << option;
  }
  EXPECT_EQ(fs.files.size(), 1u);
  // -h is --help; -h with anything joined to it is no option.
  OutBuf console_h;
  Assembler h(fs, console_h);
  const char* short_help[] = {"vornasm", "-h", nullptr};
  EXPECT_EQ(h.main(2, short_help), 0);
  EXPECT_EQ(console_h.str(), console.str());
  OutBuf console_hx, errors_hx;
  Assembler hx(fs, console_hx, &errors_hx);
  const char* joined[] = {"vornasm", "-hx", "p.s", nullptr};
  EXPECT_EQ(hx.main(3, joined), 1);
  EXPECT_NE(errors_hx.str().find("unknown option -hx"), std::string::npos);
  EXPECT_EQ(fs.files.size(), 1u);
  OutBuf console2;
  Assembler b(fs, console2);
  const char* version[] = {"vornasm", "--version", nullptr};
  EXPECT_EQ(b.main(2, version), 0);
  EXPECT_EQ(console2.str(), "vornasm 0.9\nRev. 0.9\n");
}
