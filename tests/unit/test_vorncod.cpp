// vorncod end to end, in memory: the command line, the disassembly and every
// image format against files worked out by hand (tests/vorncod/), and the
// errors for bad records, overlapping records and addresses outside the
// memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "vorncod/vorncod.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "output/codefile_reader.h"
#include "output/disassembly.h"
#include "test_vorncod_support.h"

namespace vorn {
namespace {

// Reads in binary mode so that every byte of a fixture, line ends and raw image bytes included,
// reaches the comparison unchanged. The check is EXPECT and not ASSERT because gtest's ASSERT
// macros return without a value and so can't stand in a function that returns a string. A missing
// file therefore marks the test as failed, yields an empty string and lets the caller go on.
std::string fixture(const std::string& name) {
  std::ifstream f(std::string(VORNASM_SOURCE_DIR) + "/tests/vorncod/" + name, std::ios::binary);
  EXPECT_TRUE(f) << "missing fixture " << name;
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// What one run leaves behind. The status starts at -1, which is none of the exit codes the tests
// expect (0, 1 and 2).
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program in the test's own process. The file system comes by reference so that the
// caller can plant inputs before the run and look at the written files after it; the arguments
// come by value because the program name is put in front of them here.
Outcome vorncod(MemoryFileSystem& fs, std::vector<std::string> args) {
  args.insert(args.begin(), "vorncod");
  // The pointers refer to the characters held by the strings in args, so args must not be changed
  // between this loop and the call. The array has no closing null pointer; its length goes along
  // as the count.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  OutBuf out, err;
  Outcome r;
  r.status = vorncod_main(static_cast<int>(argv.size()), argv.data(), fs, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// For runs where only status and streams matter: the file system lives just for this call, so a
// test that inspects an output file has to use vorncod() with its own. The name must be the one
// used in args; for the default that is prog.cod, which is also how the expected error lines
// begin.
Outcome vorncod_on(const std::string& cod, std::vector<std::string> args, const std::string& name = "prog.cod") {
  MemoryFileSystem fs;
  fs.files[name] = cod;
  return vorncod(fs, std::move(args));
}

// ---------------------------------------------------------------------------
// The command line.

struct UsageCase {
  // Without the program name, which vorncod() adds; the empty list of the first row is thus a bare
  // call of the program.
  std::vector<std::string> args;
  const char* message;   // what the one error line must contain
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// UsageCase. It shows the command line when a case fails, where gtest would otherwise dump the raw
// bytes of the struct.
void PrintTo(const UsageCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

// Each row runs with a valid code file present as prog.cod, so the refusal must come from the
// command line itself. The messages are searched for as substrings, which lets the last rows share
// one text while they try the output name in the spellings -oNAME and --output=NAME.
const UsageCase kUsage[] = {
    {{}, "no command given"},
    {{"prog.cod"}, "unknown command 'prog.cod'"},
    {{"frob", "prog.cod"}, "unknown command 'frob'"},
    {{"dis"}, "no code file given"},
    {{"dis", "prog.cod", "other.cod"}, "one code file only"},
    {{"dis", "--bogus", "prog.cod"}, "unknown option '--bogus'"},
    {{"dis", "-x", "prog.cod"}, "unknown option '-x'"},
    {{"dis", "--outputs=a", "prog.cod"}, "unknown option '--outputs=a'"},
    {{"dis", "prog.cod", "-o"}, "option -o needs a value"},
    {{"dis", "-o", "a.s", "-o", "b.s", "prog.cod"}, "option -o given twice"},
    {{"dis", "--format", "mif", "prog.cod"}, "--format belongs to the image command"},
    {{"dis", "--section=data", "prog.cod"}, "--section belongs to the image command"},
    {{"image", "prog.cod"}, "image needs --format"},
    {{"image", "--format", "srec", "prog.cod"}, "unknown image format 'srec'"},
    {{"image", "--format=mif", "--format=bin", "prog.cod"}, "option --format given twice"},
    {{"image", "--format", "mif", "--section", "bss", "prog.cod"}, "unknown section 'bss'"},
    {{"image", "--format", "bin", "prog.cod", "--section"}, "option --section needs a value"},
    {{"dis", "-o", "", "prog.cod"}, "empty output file name"},
    {{"dis", "-o", "prog.cod", "prog.cod"}, "output file prog.cod is the code file itself"},
    {{"image", "--format", "ihex", "-oprog.cod", "prog.cod"}, "is the code file itself"},
    {{"image", "--format", "ihex", "--output=prog.cod", "prog.cod"}, "is the code file itself"},
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

// Status 2 is kept for a wrong command line; inputs and outputs that fail give 1 in the tests
// further down.
TEST_P(Usage, IsRefusedWithStatus2AndOneLine) {
  const UsageCase& c = GetParam();
  const std::string cod = fixture("small.cod");
  MemoryFileSystem fs;
  fs.files["prog.cod"] = cod;
  Outcome r = vorncod(fs, c.args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // rfind with position 0 can match at the very start only, so this tests for a prefix without
  // searching the whole text.
  EXPECT_EQ(r.err.rfind("vorncod: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Nothing is written, the code file least of all.
  EXPECT_EQ(fs.files.size(), 1u);
  // Indexing an absent name would add an entry, so this stands after the count of the files.
  EXPECT_EQ(fs.files["prog.cod"], cod);
}

// Each table row becomes a test of its own, named by its index; a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(CommandLines, Usage, ::testing::ValuesIn(kUsage));

// Both options must succeed with no command and no code file named on the line.
TEST(Vorncod, HelpAndVersion) {
  for (const char* h : {"--help", "-h"}) {
    Outcome r = vorncod_on("", {h});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: vorncod dis [--debug-info FILE] [-o FILE] CODEFILE\n", 0), 0u) << r.out;
    for (const char* word : {"readmemh", "mif", "ihex", "bin", "--section", "gaps filled with", "Exit status"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
  }
  // --help wins over the rest of the line, even a wrong one.
  EXPECT_EQ(vorncod_on("", {"image", "--help", "--format", "nonsense"}).status, 0);
  // The unknown options stand before --help here, so a parser that reports the first wrong word at
  // once would fail this.
  EXPECT_EQ(vorncod_on("", {"--bogus", "-x", "--help"}).status, 0);
  // The same precedence for --version: with dis, the two names a and b would otherwise be refused
  // as more than one code file.
  EXPECT_EQ(vorncod_on("", {"dis", "--version", "a", "b"}).out.rfind("vorncod ", 0), 0u);
  Outcome v = vorncod_on("", {"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out.rfind("vorncod ", 0), 0u);
  EXPECT_EQ(std::count(v.out.begin(), v.out.end(), '\n'), 1);
}

// Two failures with different messages: a file that isn't there can't be opened, while one that is
// there can still fail during reading. Both give status 1, as the command line is right.
TEST(Vorncod, MissingInput) {
  MemoryFileSystem fs;
  Outcome r = vorncod(fs, {"dis", "nothere.cod"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorncod: cannot open nothere.cod\n");
  EXPECT_EQ(r.out, "");

  // The record is well formed, so the error can come only from the unreadable mark set next.
  fs.files["bad.cod"] = "T-00000000 04  05 00 0C 00\n";
  fs.unreadable["bad.cod"] = true;
  r = vorncod(fs, {"dis", "bad.cod"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorncod: error reading bad.cod\n");
}

// ---------------------------------------------------------------------------
// The disassembly.

TEST(Vorncod, DisassemblyOfSmall) {
  Outcome r = vorncod_on(fixture("small.cod"), {"dis", "small.cod"}, "small.cod");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, fixture("small_dis.s"));
}

// Constants, a DSP instruction, words that are no instruction, a label in a
// data record and one beyond the records.
TEST(Vorncod, DisassemblyOfMixed) {
  Outcome r = vorncod_on(fixture("mixed.cod"), {"dis", "mixed.cod"}, "mixed.cod");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, fixture("mixed_dis.s"));
}

// The hand-written disassemblies assemble to the hand-written code files.
TEST(Vorncod, DisassembliesAssembleToTheirCodeFiles) {
  for (const char* base : {"small", "mixed"}) {
    test::Assembly a = test::assemble_text(fixture(std::string(base) + "_dis.s"), "dis.s");
    ASSERT_EQ(a.status, 0) << base << "\n" << a.log;
    const std::string cod = fixture(std::string(base) + ".cod");
    // Only record and symbol lines are compared, so the two code files may differ in whatever else
    // they hold. The next test is stricter and compares the complete text.
    EXPECT_EQ(test::record_lines(a.cod), test::record_lines(cod)) << base;
    EXPECT_EQ(test::symbol_lines(a.cod), test::symbol_lines(cod)) << base;
  }
}

// The sources named in the fixtures give their code files.
TEST(Vorncod, FixtureSourcesGiveTheirCodeFiles) {
  for (const char* base : {"small", "far"}) {
    test::Assembly a = test::assemble_text(fixture(std::string(base) + ".s"), "p.s");
    ASSERT_EQ(a.status, 0) << base << "\n" << a.log;
    EXPECT_EQ(a.cod, fixture(std::string(base) + ".cod")) << base;
  }
}

// The runs share one file system, so what an earlier run wrote is still there for the later ones.
TEST(Vorncod, OutputFileLeavesTheInputAlone) {
  MemoryFileSystem fs;
  const std::string cod = fixture("small.cod");
  fs.files["small.cod"] = cod;
  // The option stands before the code file here and after it in the next run; both orders have to
  // work.
  Outcome r = vorncod(fs, {"dis", "-o", "small.s", "small.cod"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(fs.files["small.s"], fixture("small_dis.s"));
  EXPECT_EQ(fs.files["small.cod"], cod);
  EXPECT_EQ(fs.files.size(), 2u);  // no temporary file left

  // "-" is standard output; an earlier output file is replaced.
  r = vorncod(fs, {"image", "--format", "readmemh", "small.cod", "-o", "-"});
  EXPECT_EQ(r.out, fixture("small_text.hex"));
  // Old contents are planted so that the comparison below would fail if the program appended to
  // the file or left it untouched.
  fs.files["img.hex"] = "old contents\n";
  r = vorncod(fs, {"image", "--format=readmemh", "--output", "img.hex", "small.cod"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fs.files["img.hex"], fixture("small_text.hex"));
}

TEST(Vorncod, UnwritableOutput) {
  MemoryFileSystem fs;
  fs.files["small.cod"] = fixture("small.cod");
  // The input was put into the map directly, not written through the file system, so it is in
  // place before writes are refused and the failure is that of the output.
  fs.refuse_writes = true;
  Outcome r = vorncod(fs, {"image", "--format", "bin", "-o", "x.bin", "small.cod"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorncod: cannot write x.bin\n");
}

// ---------------------------------------------------------------------------
// Images, byte for byte against the expected files.

struct ImageCase {
  const char* input;
  const char* format;
  const char* section;   // null: the default (text)
  const char* expected;
};

// The expected file names the case in failure output, which works because no two rows share one.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.expected; }

// Text rows come with a null section and with "text" spelled out, so the default and the explicit
// choice are both held to the text fixtures.
const ImageCase kImages[] = {
    {"small.cod", "readmemh", nullptr, "small_text.hex"},
    {"small.cod", "readmemh", "data", "small_data.hex"},
    {"small.cod", "mif", "text", "small_text.mif"},
    {"small.cod", "mif", "data", "small_data.mif"},
    {"small.cod", "ihex", nullptr, "small_text.ihex"},
    {"small.cod", "ihex", "data", "small_data.ihex"},
    {"small.cod", "bin", "text", "small_text.bin"},
    {"small.cod", "bin", "data", "small_data.bin"},
    {"far.cod", "ihex", "text", "far_text.ihex"},
};

class Image : public ::testing::TestWithParam<ImageCase> {};

// Each image is made twice, to standard output and to a file, and both must equal the same
// fixture; the second run must leave standard output empty.
TEST_P(Image, MatchesTheExpectedFile) {
  const ImageCase& c = GetParam();
  MemoryFileSystem fs;
  fs.files[c.input] = fixture(c.input);
  std::vector<std::string> args = {"image", "--format", c.format};
  // With a null section the option is left out altogether, so the program's own default decides.
  if (c.section) {
    args.push_back("--section");
    args.push_back(c.section);
  }
  args.push_back(c.input);
  Outcome r = vorncod(fs, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, fixture(c.expected));

  // The same into a file.
  args.push_back("-o");
  args.push_back("image.out");
  r = vorncod(fs, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(fs.files["image.out"], fixture(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Formats, Image, ::testing::ValuesIn(kImages));

// A section without records: readmemh and bin are empty, mif is all zeros,
// Intel HEX is the end-of-file record alone.
TEST(Vorncod, EmptySection) {
  // One valid text record and no data record: the input is good and only the section asked for is
  // empty.
  const std::string cod = "T-00000000 04  05 00 0C 00\n";
  EXPECT_EQ(vorncod_on(cod, {"image", "--format", "readmemh", "--section", "data", "prog.cod"}).out, "");
  EXPECT_EQ(vorncod_on(cod, {"image", "--format", "bin", "--section", "data", "prog.cod"}).out, "");
  // Byte count 00, address 0000, type 01; the sum is 0x01, so the check byte that brings it to
  // zero modulo 256 is 0xFF.
  EXPECT_EQ(vorncod_on(cod, {"image", "--format", "ihex", "--section", "data", "prog.cod"}).out, ":00000001FF\n");
  Outcome m = vorncod_on(cod, {"image", "--format", "mif", "--section", "data", "prog.cod"});
  EXPECT_EQ(m.status, 0);
  // All 65536 data addresses appear as a single range. The search is for a part of the output, so
  // the header before CONTENT isn't compared here.
  EXPECT_NE(m.out.find("CONTENT BEGIN\n    [0000..FFFF] : 00;\nEND;\n"), std::string::npos) << m.out;
}

// A word with bits above bit 19 (a data directive in the text section) fits
// no 20-bit memory, but Intel HEX and bin carry its four bytes.
TEST(Vorncod, WideTextWord) {
  const std::string cod = "T-00000000 04  05 00 0C 00\nT-00000010 04  78 56 34 12\n";
  for (const char* f : {"readmemh", "mif"}) {
    Outcome r = vorncod_on(cod, {"image", "--format", f, "prog.cod"});
    EXPECT_EQ(r.status, 1) << f;
    EXPECT_EQ(r.err, "prog.cod:2: word 0x12345678 at word address 0x0004 is wider than 20 bits\n") << f;
    // The first word would fit, yet nothing of it may appear: a refused image gives no partial
    // output.
    EXPECT_EQ(r.out, "") << f;
  }
  Outcome h = vorncod_on(cod, {"image", "--format", "ihex", "prog.cod"});
  EXPECT_EQ(h.status, 0);
  // 04 00 00 00 05 00 0C 00: sum 0x15, check 0xEB; 04 00 10 00 78 56 34 12: sum 0x128, check 0xD8.
  EXPECT_EQ(h.out, ":0400000005000C00EB\n:0400100078563412D8\n:00000001FF\n");
  Outcome b = vorncod_on(cod, {"image", "--format", "bin", "prog.cod"});
  // The first word fills bytes 0 to 3, the gap 4 to 15 takes twelve zeros, and the wide word
  // starts at byte 16. The explicit length 4 is needed because the literal contains zero bytes;
  // without it the string would end after \x05.
  EXPECT_EQ(b.out, std::string("\x05\x00\x0C\x00", 4) + std::string(12, '\0') + "\x78\x56\x34\x12");
}

// ---------------------------------------------------------------------------
// Records that an image refuses: exit status 1 and one line naming the code
// file and the line of the record. The disassembly shows them as they are.

struct RefusedCase {
  const char* cod;
  const char* section;
  const char* error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.error; }

// Text records carry byte addresses, but the messages count words. In the first row 8 bytes at
// 0x40 fill words 0x10 and 0x11, and 0x44 / 4 is 0x11 again. In the second row the data record at
// 0x10 doesn't clash with word 0x10, since the two memories are separate. Bounds are checked at
// the end of a record too: 8 bytes at 0x3FFFC fill word 0xFFFF and then 0x10000, and 3 data bytes
// at 0xFFFE reach 0x10000.
const RefusedCase kRefused[] = {
    {"T-00000040 08  05 00 0C 00 15 00 0C 00\nT-00000044 04  25 00 0C 00\n", "text",
     "prog.cod:2: word address 0x0011 is written again (first by line 1): overlapping records"},
    {"T-00000040 04  05 00 0C 00\nD-00000010 02  01 02\nT-00000040 04  25 00 0C 00\n", "text",
     "prog.cod:3: word address 0x0010 is written again (first by line 1): overlapping records"},
    {"D-00000100 04  01 02 03 04\nD-000000FE 03  05 06 07\n", "data",
     "prog.cod:2: data address 0x0100 is written again (first by line 1): overlapping records"},
    {"T-0003FFFC 08  05 00 0C 00 15 00 0C 00\n", "text",
     "prog.cod:1: word address 0x10000 is outside the text memory (0..0xFFFF)"},
    {"T-00000000 04  05 00 0C 00\nT-00040000 04  05 00 0C 00\n", "text",
     "prog.cod:2: word address 0x10000 is outside the text memory (0..0xFFFF)"},
    {"D-0000FFFE 03  01 02 03\n", "data", "prog.cod:1: byte address 0x10000 is outside the data memory (0..0xFFFF)"},
    {"T-00000042 04  05 00 0C 00\n", "text",
     "prog.cod:1: text record at byte address 0x00000042 is not on a word boundary"},
};

class Refused : public ::testing::TestWithParam<RefusedCase> {};

// The message must be the same for all four formats, so these rules belong to the image and not to
// a format; ihex and bin get no exemption as they do for wide words.
TEST_P(Refused, ByEveryFormat) {
  const RefusedCase& c = GetParam();
  for (const char* f : {"readmemh", "mif", "ihex", "bin"}) {
    Outcome r = vorncod_on(c.cod, {"image", "--format", f, "--section", c.section, "prog.cod"});
    EXPECT_EQ(r.status, 1) << f;
    EXPECT_EQ(r.err, std::string(c.error) + "\n") << f;
    EXPECT_EQ(r.out, "") << f;
  }
  // The other section is not concerned.
  Outcome other = vorncod_on(c.cod, {"image", "--format", "ihex", "--section",
                                 std::string(c.section) == "text" ? "data" : "text", "prog.cod"});
  // Success here shows that only the records of the section being written are checked.
  EXPECT_EQ(other.status, 0) << other.err;
  Outcome d = vorncod_on(c.cod, {"dis", "prog.cod"});
  EXPECT_EQ(d.status, 0) << d.err;
}

INSTANTIATE_TEST_SUITE_P(Records, Refused, ::testing::ValuesIn(kRefused));

// ---------------------------------------------------------------------------
// Bad records: both commands stop at the first one, with its line number.

struct BadCase {
  const char* cod;
  const char* error;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.error; }

const BadCase kBad[] = {
    {"X-00000000 04  05 00 0C 00\n", "prog.cod:1: bad record: line starts with \"X-\", not T-, D- or S-"},
    {"T-00000000 04  05 00 0C 00\n\nT00000004 04  05 00 0C 00\n",
     "prog.cod:3: bad record: line starts with \"T0\", not T-, D- or S-"},
    {"T-0000004 04  05 00 0C 00\n", "prog.cod:1: bad record: address \"0000004\" is not 8 hexadecimal digits"},
    {"T-0000004G 04  05 00 0C 00\n", "prog.cod:1: bad record: address \"0000004G\" is not 8 hexadecimal digits"},
    {"D-\n", "prog.cod:1: bad record: address \"\" is not 8 hexadecimal digits"},
    {"D-00000000 1  05\n", "prog.cod:1: bad record: byte count \"1\" is not 2 decimal digits"},
    {"D-00000000 0A  05\n", "prog.cod:1: bad record: byte count \"0A\" is not 2 decimal digits"},
    {"D-00000000 00\n", "prog.cod:1: bad record: byte count 0 is not 1..16"},
    {"D-00000000 17  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\n",
     "prog.cod:1: bad record: byte count 17 is not 1..16"},
    {"T-00000000 04  05 00 0C\n", "prog.cod:1: bad record: byte count 4 but 3 bytes"},
    {"D-00000000 01  05 06\n", "prog.cod:1: bad record: byte count 1 but 2 bytes"},
    {"D-00000000 02  05 6\n", "prog.cod:1: bad record: byte \"6\" is not 2 hexadecimal digits"},
    {"D-00000000 01  0x\n", "prog.cod:1: bad record: byte \"0x\" is not 2 hexadecimal digits"},
    {"T-00000000 02  05 00\n", "prog.cod:1: bad record: a text record holds whole words of 4 bytes, not 2 bytes"},
    {"S-0000001 T x\n", "prog.cod:1: bad record: value \"0000001\" is not 8 hexadecimal digits"},
    {"S-00000010 Q name\n", "prog.cod:1: bad record: symbol kind \"Q\" is not T, D or C"},
    {"S-00000010 TD name\n", "prog.cod:1: bad record: symbol kind \"TD\" is not T, D or C"},
    {"S-00000010 T\n", "prog.cod:1: bad record: symbol name missing"},
    {"S-00000010 T two words\n", "prog.cod:1: bad record: blank in symbol name"},
    {"T-00000000 04  05 00 0C 00\n\x01\n", "prog.cod:2: bad record: line starts with \"\\x01\", not T-, D- or S-"},
};

class BadRecord : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadRecord, IsReportedWithItsLine) {
  const BadCase& c = GetParam();
  // The element type is spelled out because a range-for over a braced list has to deduce it, and
  // bare inner braces have no type to deduce from.
  for (std::vector<std::string> args : {std::vector<std::string>{"dis", "prog.cod"},
                                        std::vector<std::string>{"image", "--format", "ihex", "prog.cod"}}) {
    Outcome r = vorncod_on(c.cod, args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_EQ(r.err, std::string(c.error) + "\n") << args[0];
    // Some rows begin with a valid record, so this also checks that nothing is put out before the
    // whole file has been read.
    EXPECT_EQ(r.out, "") << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, BadRecord, ::testing::ValuesIn(kBad));

// What the reader accepts besides the writer's own layout: CR LF line ends,
// more blanks or tabs, lower-case digits, empty lines, no final line feed.
TEST(CodeFileReader, AcceptsLooserLayout) {
  CodeFile f;
  ASSERT_FALSE(read_code_file("T-0000004c 04\t 3a 12 01 00\r\n\r\n\nD-00000100   01  ff\nS-0000ffff C big", f));
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_TRUE(f.records[0].text);
  EXPECT_EQ(f.records[0].line, 1);
  // The record keeps the byte address as written; it isn't divided down to a word address.
  EXPECT_EQ(f.records[0].address, 0x4Cu);
  // The second argument is the byte offset of the word within the record. The bytes 3A 12 01 00,
  // lowest first, make 0x0001123A.
  EXPECT_EQ(record_word(f.records[0], 0), 0x1123Au);
  EXPECT_FALSE(f.records[1].text);
  EXPECT_EQ(f.records[1].line, 4);
  EXPECT_EQ(f.records[1].bytes, std::vector<uint8_t>{0xFF});
  ASSERT_EQ(f.symbols.size(), 1u);
  EXPECT_EQ(f.symbols[0].line, 5);
  EXPECT_EQ(f.symbols[0].kind, 'C');
  EXPECT_EQ(f.symbols[0].value, 0xFFFFu);
  EXPECT_EQ(f.symbols[0].name, "big");
}

// ---------------------------------------------------------------------------
// docs/vorncod.md shows what the program gives.

std::string indented(const std::string& text) {
  std::string out;
  for (const std::string& l : test::lines_of(text)) out += (l.empty() ? "" : "    " + l) + "\n";
  return out;
}

// Each example must stand in the document as one unbroken block, so a change to an output format
// or to blink.s calls for the same change in the document.
TEST(VorncodDocs, ExamplesAreTheRealOutput) {
  std::ifstream f(std::string(VORNASM_SOURCE_DIR) + "/docs/vorncod.md");
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string doc = ss.str();
  // A document that can't be opened reads as an empty string; this stops the test there with one
  // clear failure.
  ASSERT_FALSE(doc.empty());
  for (const char* name : {"small_text.hex", "small_text.mif", "small_text.ihex"}) {
    EXPECT_NE(doc.find(indented(fixture(name))), std::string::npos) << name;
  }
  MemoryFileSystem fs;
  std::ifstream blink(std::string(VORNASM_SOURCE_DIR) + "/examples/blink.s");
  std::stringstream bs;
  bs << blink.rdbuf();
  // The key is the path from the repository root, the same string that is handed to assemble()
  // below; the lookup happens in memory and not on disk.
  fs.files["examples/blink.s"] = bs.str();
  test::Assembly a = test::assemble(fs, "examples/blink.s");
  ASSERT_EQ(a.status, 0);
  CodeFile file;
  ASSERT_FALSE(read_code_file(a.cod, file).has_value());
  // The disassembly is made by calling disassemble() directly on the freshly assembled code file,
  // so this example doesn't go through the command line.
  EXPECT_NE(doc.find(indented(disassemble(file, "examples/blink.cod"))), std::string::npos);
}

}  // namespace
}  // namespace vorn
