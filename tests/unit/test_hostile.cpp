// Hostile sources, assembled in memory: binary bytes, NUL and upper-half
// bytes, foreign line ends, huge lines, deep nesting, too many expressions,
// a million labels, overlong names and strings, every directive with every
// wrong operand form, bad includes, sources that would be overwritten and
// sources that vanish or fail between the passes. Each case states the whole
// log file, the whole console, the exit status and the code file (or its
// absence) that the output rules give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run/assembler.h"
#include "hostile_expect.h"

using namespace vorn;
using hostile::Outcome;
using hostile::report;

namespace {

// The instruction word the tests expect for a bare stop. In the code file it appears low byte
// first, as 45 00 0C 00, which is how the longer byte lists below spell it out.
constexpr unsigned kStop = 0xC0045;
constexpr unsigned kJump = 0xC0005;

// A code-file record: prefix, address, count, bytes.
std::string cod_record(char kind, unsigned address, const std::vector<unsigned>& bytes) {
  // The braces build a two-character string from kind and the dash; everything after it is
  // appended in file order, so the order of the statements is the record format.
  std::string r = {kind, '-'};
  hostile::put_hex(r, address, 8, true);
  // The count is decimal and padded to two digits. It ends with a blank and the loop puts another
  // before each byte, so two blanks separate the count from the first byte: a record of one stop
  // word has "04", two blanks, then its four bytes.
  r += " " + std::string(bytes.size() < 10 ? "0" : "") + std::to_string(bytes.size()) + " ";
  for (unsigned b : bytes) {
    r.push_back(' ');
    hostile::put_hex(r, b & 0xFF, 2, true);
  }
  return r + "\n";
}
// For a text symbol the value is a word address, while text records carry byte addresses. A label
// on the word at 1 therefore has value 1 here, although that word's bytes start at address 4 in a
// record.
std::string cod_symbol(char kind, unsigned long value, const std::string& name) {
  std::string r = "S-";
  hostile::put_hex(r, value, 8, false);
  return r + " " + kind + " " + name + "\n";
}
// Splits a word low byte first: 0xC0045 gives 0x45, 0x00, 0x0C, 0x00. The top byte needs no mask
// because the shift leaves eight bits of a 32-bit unsigned.
std::vector<unsigned> word_bytes(unsigned w) { return {w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF, w >> 24}; }

// What a run leaves behind. The file map is taken after the run, so it holds the sources next to
// whatever was written, which lets the checks see changed or unexpected files.
struct RunResult {
  int status = -1;
  std::string console;
  std::map<std::string, std::string> files;
};

// The assembler works through fs, while mem is where the files really live. Plain cases pass the
// same object twice; the tests with changing sources pass the wrapper and the memory file system
// inside it.
RunResult assemble(FileSystem& fs, MemoryFileSystem& mem, const std::string& name) {
  OutBuf console;
  Assembler a(fs, console);
  RunResult r;
  r.status = a.run_source(name);
  r.console = console.str();
  // The map is moved out, so mem must not be used for another run or looked at afterwards; checks
  // go through the result.
  r.files = std::move(mem.files);
  return r;
}

// Checks a run against its outcome: log, console, status, code file, and
// that no file but the sources, the log and the code file exists.
void expect_outcome(const RunResult& r, const Outcome& o, const std::map<std::string, std::string>& sources) {
  // Output names come from the source name cut at its last dot: main.s gives main.log and
  // main.cod. A source that itself ends in .log or .cod would clash with these names, so those
  // cases make their own checks.
  const std::string base = o.source_name.substr(0, o.source_name.rfind('.'));
  EXPECT_EQ(r.status, hostile::expected_status(o));
  auto log = r.files.find(base + ".log");
  // A fatal assertion returns from this function before the end iterator can be dereferenced. The
  // caller carries on, so later table rows still run.
  ASSERT_NE(log, r.files.end()) << "no log file";
  EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), log->second));
  EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), r.console));
  auto cod = r.files.find(base + ".cod");
  // An unset cod demands that no code file exists. A cod set to an empty string is different: the
  // file must exist and be empty, as for a source of nothing but comments.
  if (o.cod) {
    ASSERT_NE(cod, r.files.end()) << "no code file";
    EXPECT_TRUE(hostile::same_text(*o.cod, cod->second));
  } else {
    EXPECT_EQ(cod, r.files.end()) << "a code file was written";
  }
  for (const auto& [name, text] : sources) {
    auto it = r.files.find(name);
    ASSERT_NE(it, r.files.end()) << name << " vanished";
    // The comparison sits inside EXPECT_TRUE so that a mismatch prints the file name and not two
    // texts that may be megabytes long.
    EXPECT_TRUE(it->second == text) << name << " was changed";
  }
  for (const auto& [name, text] : r.files) {
    // Anything in the map that is neither a source nor one of the two outputs fails, which would
    // include a temporary file left under another name.
    const bool known = sources.count(name) || name == base + ".log" || name == base + ".cod";
    EXPECT_TRUE(known) << "unexpected file " << name;
  }
}

// One table row: a source (and its include files) and what it must give.
struct Case {
  const char* what;
  // Functions rather than finished values: a row's texts are built when its turn comes and
  // released after it, so a table of 10 MB sources does not hold them all at once.
  std::function<std::map<std::string, std::string>()> sources;
  std::function<Outcome()> outcome;  // its source_name is the file assembled
};

// Runs the rows independently. A fresh file system per row keeps one row's outputs out of the
// next, and the trace names the row in any failure message.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    auto sources = c.sources();
    // The texts are copied, not moved, because expect_outcome compares the originals with what the
    // run left.
    for (const auto& [name, text] : sources) fs.files[name] = text;
    Outcome o = c.outcome();
    RunResult r = assemble(fs, fs, o.source_name);
    expect_outcome(r, o, sources);
  }
}

// A pass-1 failure: the reports, the labels defined, no pass 2, no code file.
Outcome failed_pass1(const std::string& name, std::string reports, int errors,
                     std::string labels = "", long symbols = 0) {
  // The fields not set here keep their defaults; in particular cod stays unset, which makes
  // expect_outcome insist that no code file was written.
  Outcome o;
  o.source_name = name;
  o.pass1 = std::move(reports);
  o.pass2 = false;
  // The count is taken from the caller and not derived from the reports, so both must be kept in
  // step: two joined reports need errors = 2. The same holds for symbols and the label lines.
  o.errors = errors;
  o.labels = std::move(labels);
  o.symbols = symbols;
  return o;
}

// Deterministic bytes (xorshift).
std::string noise(size_t n, uint32_t seed, const std::function<bool(unsigned char)>& keep) {
  std::string s;
  // The seed must not be zero. Shifts and exclusive-ors of zero give zero again, so the output
  // would be all NUL bytes, or the loop would never end if keep refuses NUL.
  uint32_t x = seed;
  while (s.size() < n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Takes the top byte of the state. With seed 1 the first state is 0x00042021 and the second
    // 0x04080601, so the bytes start with 0x00, 0x04.
    const unsigned char b = static_cast<unsigned char>(x >> 24);
    // Refused bytes do not count towards n, so the result has exactly n bytes. keep has to accept
    // some byte the sequence produces, or the loop does not end.
    if (keep(b)) s.push_back(static_cast<char>(b));
  }
  return s;
}

}  // namespace

// ---- binary bytes ----------------------------------------------------------

// 64 KiB of random bytes: whatever they hold, every report is well formed
// and numbered in sequence, all of them come from pass 1, the console shows
// exactly the same reports, the status is their count and no code file is
// written.
TEST(Hostile, RandomBinaryBytes) {
  for (uint32_t seed : {1u, 0x9E3779B9u, 0xDEADBEEFu}) {
    SCOPED_TRACE(seed);
    MemoryFileSystem fs;
    const std::string source = noise(65536, seed, [](unsigned char) { return true; });
    fs.files["rnd.s"] = source;
    RunResult r = assemble(fs, fs, "rnd.s");
    ASSERT_EQ(r.files.count("rnd.cod"), 0u);
    EXPECT_TRUE(r.files.at("rnd.s") == source);
    const std::string& log = r.files.at("rnd.log");

    // The reports at the head of the log.
    std::istringstream in(log);
    std::string line, reports;
    int count = 0;
    unsigned last_line = 0;
    // One more than the number of line feeds, since bytes after the last line feed form a line
    // too. It is the upper bound for the line numbers in the reports.
    const unsigned source_lines = static_cast<unsigned>(std::count(source.begin(), source.end(), '\n')) + 1;
    // Each round consumes one report: heading, message, an optional text line and a blank line.
    // The section after the reports starts with a line feed, so the next read gives an empty line
    // and ends the loop.
    while (std::getline(in, line) && !line.empty()) {
      ++count;
      // Built from the running count, so a skipped or repeated report number fails at once.
      const std::string head = "#" + std::to_string(count) + " error(";
      ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
      int number = -1;
      unsigned at = 0;
      char file[32] = {};
      // All three conversions must succeed. The width of 31 leaves room in file for the
      // terminating NUL.
      ASSERT_EQ(std::sscanf(line.c_str() + head.size(), "%d) in line %u of file: %31s", &number, &at, file), 3)
          << line;
      EXPECT_STREQ(file, "rnd.s");
      // Equal line numbers are allowed, because one source line can cause several reports; going
      // backwards is not.
      EXPECT_GE(at, last_line);
      EXPECT_LE(at, source_lines);
      last_line = at;
      // Fatal, because the message pointer is turned into a string below and must not be null.
      ASSERT_NE(hostile::message(number), nullptr) << "unknown message " << number;
      reports += line + "\n";
      std::string msg;
      ASSERT_TRUE(std::getline(in, msg));
      EXPECT_EQ(msg, std::string("  ") + hostile::message(number));
      reports += msg + "\n";
      std::string next;
      ASSERT_TRUE(std::getline(in, next));
      // The third line is optional. If it is empty it is already the blank line that closes the
      // report; otherwise it must be indented by two blanks and the closing blank line has to
      // follow.
      if (!next.empty()) {
        EXPECT_EQ(next.compare(0, 2, "  "), 0);
        reports += next + "\n";
        ASSERT_TRUE(std::getline(in, next));
        EXPECT_EQ(next, "");
      }
      // With this the rebuilt text matches the log byte for byte. Its length then serves as the
      // offset of the label listing, and the text itself is compared with the console.
      reports += "\n";
    }
    ASSERT_GT(count, 0);
    // The status follows the error count up to 255 and stays there, so 300 reports still give 255.
    EXPECT_EQ(r.status, std::min(count, 255));
    const std::string after = "\n\n - label listing\n";
    EXPECT_EQ(log.compare(reports.size(), after.size(), after), 0);
    // Both sizes must be zero: the run ends after pass 1, so nothing has been generated.
    const std::string sizes = " - Assembler Statistics:\n\n    text size [20-bit words]:       0\n"
                              "    data size [bytes]:              0\n";
    EXPECT_NE(log.find(sizes), std::string::npos);
    // The exact comparison also proves that the console does not announce a second pass.
    EXPECT_EQ(r.console, hostile::banner() + "  - pass 1\n" + reports + "\n\n  error(s):   " +
                             std::to_string(count) + "\n\n");
  }
}

// Comment lines of random bytes (no line feed): no error; each line is listed
// as read up to its first 0xFF byte, which ends a line.
TEST(Hostile, CommentsOfRandomBytes) {
  std::string source, listing;
  for (int i = 0; i < 200; ++i) {
    std::string text = ";";
    // The length is 1 + (i * 7) % 300, so from 1 to 300 bytes: i = 42 gives 295 and i = 43 gives
    // 2. The seeds run from 77 to 276 and are never zero, as noise requires. A line feed is kept
    // out since it would split the comment.
    text += noise(1 + i * 7 % 300, 77 + i, [](unsigned char b) { return b != '\n'; });
    source += text + "\n";
    // Without a 0xFF, find gives npos and the whole text is kept. Equal sizes below therefore mean
    // that nothing was cut; after a cut, a final carriage return stood before the 0xFF and not
    // before the line feed, so it stays listed. The leading semicolon ensures there is a last
    // character to look at.
    std::string listed = text.substr(0, text.find('\xFF'));
    // A carriage return right before the line feed is part of the line end.
    if (listed.size() == text.size() && listed.back() == '\r') listed.pop_back();
    listing += hostile::list_plain('T', 0, listed);
  }
  MemoryFileSystem fs;
  fs.files["c.s"] = source;
  Outcome o;
  o.source_name = "c.s";
  o.listing = listing;
  // Empty but set: a run without errors writes its code file even when there is no code and no
  // symbol to put in it.
  o.cod = "";
  expect_outcome(assemble(fs, fs, "c.s"), o, {{"c.s", source}});
}

// ---- NUL and upper-half bytes ------------------------------------------------

TEST(Hostile, NulAndUpperHalfBytes) {
  using S = std::map<std::string, std::string>;
  // The NUL is added as a one-character string because a literal converted from a pointer would
  // end there.
  const std::string strings_src =
      "        .data\n"
      "        .ascii \"A\x80\xFE\x01Z\"\n"
      "        .ascii \"B" + std::string(1, '\0') + "C\"\n";
  // Sources that contain a NUL give their length explicitly, or the string would stop at the NUL.
  // The length counts the final line feed: one NUL, eight blanks, four letters and the line feed
  // make 14.
  const std::vector<Case> cases = {
      {"a NUL in column 1 is an instruction line that starts with an illegal character",
       [] { return S{{"main.s", std::string("\0        stop\n", 14)}}; },
       [] { return failed_pass1("main.s", report(1, 0, 1, "main.s", ""), 1); }},
      {"one NUL ending a token is dropped; a second one is an illegal first character",
       [] { return S{{"main.s", std::string("        stop\0\0\n", 15)}}; },
       [] { return failed_pass1("main.s", report(1, 0, 1, "main.s", ""), 1); }},
      {"a single NUL after the mnemonic ends it and is dropped",
       [] { return S{{"main.s", std::string("        stop\0\n", 14)}}; },
       [] {
         Outcome o;
         o.source_name = "main.s";
         // The scanner drops the NUL but the listing keeps it, so the expected line has 13
         // characters: eight blanks, four letters and the NUL.
         o.listing = hostile::list_text(0, kStop, std::string("        stop\0", 13));
         o.text_words = 1;
         o.cod = cod_record('T', 0, word_bytes(kStop));
         return o;
       }},
      {"an upper-half byte in the operand field is an illegal first character; the line still assembles",
       [] { return S{{"main.s", "        stop \x80\n"}}; },
       [] { return failed_pass1("main.s", report(1, 0, 1, "main.s", "\x80"), 1); }},
      {"an upper-half byte ends a label name: ':' expected, the label is defined",
       [] { return S{{"main.s", "lab\xE9l:\n"}}; },
       [] {
         // The label is entered before the missing colon is noticed, so it is listed and counted
         // even though the line is in error.
         return failed_pass1("main.s", report(1, 75, 1, "main.s", "\xE9"), 1,
                             hostile::label_line("lab", 'T', 0), 1);
       }},
      {"a NUL inside a label name ends it; the rest is the next token",
       [] { return S{{"main.s", std::string("ab\0cd:\n", 7)}}; },
       [] {
         return failed_pass1("main.s", report(1, 75, 1, "main.s", "cd"), 1,
                             hostile::label_line("ab", 'T', 0), 1);
       }},
      {"upper-half bytes inside strings are data; a NUL inside a string ends its text",
       [strings_src] { return S{{"main.s", strings_src}}; },
       [strings_src] {
         Outcome o;
         o.source_name = "main.s";
         // Data is listed two bytes to a row with the byte at the higher address first: 41 80
         // shows as 8041. The fifth byte, 5A, fills the low half of the word at 4, shown as --5A.
         // The next string's B lands at address 5, the high half of the same word, hence 42-- on a
         // row that is again labelled D0004.
         o.listing = hostile::list_plain('D', 0, "        .data") +
                     "D0000 8041           .ascii \"A\x80\xFE\x01Z\"\n"
                     "D0002 01FE\n"
                     "D0004 --5A\n"
                     "D0004 42--           .ascii \"B" + std::string(1, '\0') + "C\"\n";
         // Five bytes from the first string and one from the second: the C behind the NUL is lost,
         // and the NUL itself is not stored.
         o.data_bytes = 6;
         o.cod = cod_record('D', 0, {0x41, 0x80, 0xFE, 0x01, 0x5A, 0x42});
         return o;
       }},
      {"a 0xFF byte ends the line, for the scanner and the listing",
       [] { return S{{"main.s", "        stop\xFF, junk here\n        jump\n"}}; },
       [] {
         Outcome o;
         o.source_name = "main.s";
         // The 0xFF and the text after it are missing from the listing, and the following line
         // still assembles at the next word address.
         o.listing = hostile::list_text(0, kStop, "        stop") + hostile::list_text(1, kJump, "        jump");
         o.text_words = 2;
         o.cod = cod_record('T', 0, {0x45, 0x00, 0x0C, 0x00, 0x05, 0x00, 0x0C, 0x00});
         return o;
       }},
      {"a 0x7F byte ends the tokens of a line; the listing shows the whole line",
       [] { return S{{"main.s", "        stop\x7F junk, (\n"}}; },
       [] {
         Outcome o;
         o.source_name = "main.s";
         // In contrast to 0xFF, a 0x7F hides the rest of the line from the scanner alone; the
         // unbalanced parenthesis causes no error but is still listed.
         o.listing = hostile::list_text(0, kStop, "        stop\x7F junk, (");
         o.text_words = 1;
         o.cod = cod_record('T', 0, word_bytes(kStop));
         return o;
       }},
  };
  run_cases(cases);
}

// ---- line ends -------------------------------------------------------------

TEST(Hostile, LineEnds) {
  using S = std::map<std::string, std::string>;
  const std::vector<Case> cases = {
      {"CR LF line ends: the carriage return is part of the line end, as if it were not there",
       [] { return S{{"main.s", "start:\r\n        stop\r\n; c\r\n        jump\r\n"}}; },
       [] {
         Outcome o;
         o.source_name = "main.s";
         // The expected lines have no carriage returns. The comment line is listed at address 1,
         // because stop has taken word 0 and text addresses count words.
         o.listing = hostile::list_plain('T', 0, "start:") + hostile::list_text(0, kStop, "        stop") +
                     hostile::list_plain('T', 1, "; c") + hostile::list_text(1, kJump, "        jump");
         o.labels = hostile::label_line("start", 'T', 0);
         o.text_words = 2;
         o.symbols = 1;
         // Two words that follow each other share a record, so its count is 8. Symbols come after
         // the records.
         o.cod = cod_record('T', 0, {0x45, 0x00, 0x0C, 0x00, 0x05, 0x00, 0x0C, 0x00}) +
                 cod_symbol('T', 0, "start");
         return o;
       }},
      {"CR LF: an empty CR LF line is an empty line",
       [] { return S{{"main.s", "start:\r\n        stop\r\n\r\n        jump\r\n"}}; },
       [] {
         Outcome o;
         o.source_name = "main.s";
         o.listing = hostile::list_plain('T', 0, "start:") + hostile::list_text(0, kStop, "        stop") +
                     hostile::list_plain('T', 1, "") + hostile::list_text(1, kJump, "        jump");
         o.labels = hostile::label_line("start", 'T', 0);
         o.text_words = 2;
         o.symbols = 1;
         o.cod = cod_record('T', 0, {0x45, 0x00, 0x0C, 0x00, 0x05, 0x00, 0x0C, 0x00}) +
                 cod_symbol('T', 0, "start");
         return o;
       }},
      {"a carriage return that is not before a line feed stays in the line",
       [] { return S{{"main.s", "        stop\r \n"}}; },
       [] {
         Outcome o;
         o.source_name = "main.s";
         // Here a blank stands between the carriage return and the line feed, so both remain in
         // the listed line, and the scanner skips them without an error.
         o.listing = hostile::list_text(0, kStop, "        stop\r ");
         o.text_words = 1;
         o.cod = cod_record('T', 0, {0x45, 0x00, 0x0C, 0x00});
         return o;
       }},
      {"CR-only line ends: the file is one line; what follows the label's ':' is a statement (140)",
       [] { return S{{"main.s", "start:\r        stop\r        jump\r"}}; },
       [] {
         // The text runs from the statement to the end of the line and so includes the last
         // carriage return, since no line feed follows it. The label before the colon is defined
         // all the same.
         return failed_pass1("main.s", report(1, 140, 1, "main.s", "stop\r        jump\r"), 1,
                             hostile::label_line("start", 'T', 0), 1);
       }},
      {"CR-only line ends: the next mnemonic becomes an operand expression, a format stop refuses",
       [] { return S{{"main.s", "        stop\r        jump\r"}}; },
       [] { return failed_pass1("main.s", report(1, 119, 1, "main.s"), 1); }},
  };
  run_cases(cases);
}

// ---- huge lines ------------------------------------------------------------

TEST(Hostile, TenMegabyteLines) {
  using S = std::map<std::string, std::string>;
  // 10 * 2^20, that is 10,485,760 characters. The rows capture these locals by reference, which is
  // valid because run_cases finishes before this test returns.
  const size_t kTen = 10u << 20;
  const std::string x(kTen, 'x');
  // A decimal number of ten million digits "1": its value wraps modulo 2^32.
  uint32_t ones = 0;
  // Does the digit-by-digit accumulation in 32-bit unsigned arithmetic, where overflow is defined
  // to wrap, so the loop itself yields the value modulo 2^32.
  for (size_t i = 0; i < kTen; ++i) ones = ones * 10u + 1u;
  // The expected origin keeps the low 16 bits of the wrapped number.
  const unsigned org = ones & 0xFFFF;
  const std::vector<Case> cases = {
      {"a 10 MB comment after an instruction is listed whole",
       [&] { return S{{"main.s", "        stop ; " + x + "\n        jump\n"}}; },
       [&] {
         Outcome o;
         o.source_name = "main.s";
         o.listing = hostile::list_text(0, kStop, "        stop ; " + x) + hostile::list_text(1, kJump, "        jump");
         o.text_words = 2;
         o.cod = cod_record('T', 0, {0x45, 0x00, 0x0C, 0x00, 0x05, 0x00, 0x0C, 0x00});
         return o;
       }},
      {"10 MB of blanks before the mnemonic",
       [&] { return S{{"main.s", std::string(kTen, ' ') + "stop\n"}}; },
       [&] {
         Outcome o;
         o.source_name = "main.s";
         o.listing = hostile::list_text(0, kStop, std::string(kTen, ' ') + "stop");
         o.text_words = 1;
         o.cod = cod_record('T', 0, word_bytes(kStop));
         return o;
       }},
      {"a 10 MB label name: identifier too long, reported with its first 256 characters",
       [&] { return S{{"main.s", x + ":\n"}}; },
       [&] { return failed_pass1("main.s", report(1, 4, 1, "main.s", x.substr(0, 256)), 1); }},
      {"a 10 MB identifier operand: reported once, the line still assembles",
       [&] { return S{{"main.s", "        bral " + x + "\n"}}; },
       [&] { return failed_pass1("main.s", report(1, 4, 1, "main.s", x.substr(0, 256)), 1); }},
      {"a 10 MB string: string too long, reported with its first 256 characters",
       [&] { return S{{"main.s", "        .data\n        .ascii \"" + x + "\"\n"}}; },
       [&] { return failed_pass1("main.s", report(1, 3, 2, "main.s", x.substr(0, 256)), 1); }},
      {"a number of ten million digits wraps modulo 2^32",
       [&] { return S{{"main.s", "        .org " + std::string(kTen, '1') + "\n        stop\n"}}; },
       [&] {
         Outcome o;
         o.source_name = "main.s";
         o.listing = hostile::list_plain('T', org, "        .org " + std::string(kTen, '1')) +
                     hostile::list_text(org, kStop, "        stop");
         o.text_words = 1;
         // The origin is a word address and the record wants bytes, hence the factor of 4. The
         // largest origin, 65535, gives 262140.
         o.cod = cod_record('T', org * 4, word_bytes(kStop));
         return o;
       }},
  };
  run_cases(cases);
}

// ---- nesting and counts ------------------------------------------------------

TEST(Hostile, DeepNestingAndManyExpressions) {
  using S = std::map<std::string, std::string>;
  const std::string open(100000, '('), close(100000, ')');
  std::string list = "7";
  // Starting at 1 adds 999 items to the first, so the list has exactly 1,000. The loops for the
  // sum and the chain rely on the same bounds.
  for (int i = 1; i < 1000; ++i) list += ",7";
  std::string sum = "1";
  for (int i = 1; i < 1000; ++i) sum += "+1";
  std::string chain = "0";
  // Odd numbers are subtracted and even ones added, so each pair such as -1 +2 contributes 1, and
  // 500 pairs give 500.
  for (int i = 1; i <= 1000; ++i) {
    chain += i % 2 ? '-' : '+';
    chain += std::to_string(i);
  }
  // 0 -1 +2 -3 ... +1000 = 500
  const std::vector<Case> cases = {
      {"100,000 nested parentheses: the parse stack overflows at the 50th, then the format is refused",
       [&] { return S{{"main.s", "        .byte " + open + "1" + close + "\n"}}; },
       [&] {
         return failed_pass1("main.s", report(1, 107, 1, "main.s", "(") + report(2, 119, 1, "main.s"), 2);
       }},
      {"100,000 nested parentheses in an instruction operand",
       [&] { return S{{"main.s", "        bral " + open + "1" + close + "\n        stop\n"}}; },
       [&] {
         // The same two reports as for the directive: the overflow is reported once and not for
         // each further parenthesis, and the valid stop on the next line adds nothing.
         return failed_pass1("main.s", report(1, 107, 1, "main.s", "(") + report(2, 119, 1, "main.s"), 2);
       }},
      {"1,000 expressions on one line: each one beyond the 32nd is reported",
       [&] { return S{{"main.s", "        .data\n        .byte " + list + "\n"}}; },
       [&] {
         std::string reports;
         for (int k = 1; k <= 968; ++k) reports += report(k, 120, 2, "main.s");
         return failed_pass1("main.s", reports, 968);
       }},
      {"one expression of 1,000 terms",
       [&] { return S{{"main.s", "        .org " + sum + "\n        stop\n        .org " + chain + "\n        jump\n"}}; },
       [&] {
         Outcome o;
         o.source_name = "main.s";
         o.listing = hostile::list_plain('T', 1000, "        .org " + sum) +
                     hostile::list_text(1000, kStop, "        stop") +
                     hostile::list_plain('T', 500, "        .org " + chain) +
                     hostile::list_text(500, kJump, "        jump");
         o.text_words = 2;
         // The listing follows the source, with 1000 before 500, but the records are in ascending
         // address order: byte address 2000 comes first although its word was assembled last.
         o.cod = cod_record('T', 500 * 4, word_bytes(kJump)) + cod_record('T', 1000 * 4, word_bytes(kStop));
         return o;
       }},
  };
  run_cases(cases);
}

// A million labels, a stop after every thousandth: label i has the address
// i / 1000. The listing, the label listing and the code file hold them all.
TEST(Hostile, MillionLabels) {
  constexpr int kLabels = 1000000;
  std::string source, listing, labels, symbols_cod;
  // The source comes to about 10.9 million characters, so 16 MiB avoids reallocation while it
  // grows.
  source.reserve(16u << 20);
  for (int i = 0; i < kLabels; ++i) {
    const std::string name = "lab" + std::to_string(i);
    // Labels 0 to 999 share address 0. The stop behind label 999 takes that word, so label 1000 is
    // the first one at address 1.
    const unsigned address = static_cast<unsigned>(i / 1000);
    source += name + ":\n";
    listing += hostile::list_plain('T', address, name + ":");
    labels += hostile::label_line(name, 'T', address);
    symbols_cod += cod_symbol('T', address, name);
    // Tested after the label has been added, so the stop follows the thousandth label of its group
    // and not the first.
    if (i % 1000 == 999) {
      source += "        stop\n";
      listing += hostile::list_text(address, kStop, "        stop");
    }
  }
  // 1,000 words are 4,000 bytes: 250 full records of four stop words.
  std::string records;
  const std::vector<unsigned> four = {0x45, 0, 0x0C, 0, 0x45, 0, 0x0C, 0, 0x45, 0, 0x0C, 0, 0x45, 0, 0x0C, 0};
  // A full record holds 16 bytes. The addresses run 0, 16, 32 up to 3984, which makes 250 records.
  for (unsigned a = 0; a < 4000; a += 16) records += cod_record('T', a, four);

  MemoryFileSystem fs;
  fs.files["many.s"] = source;
  Outcome o;
  o.source_name = "many.s";
  o.listing = listing;
  o.labels = labels;
  o.text_words = 1000;
  o.symbols = kLabels;
  // The order matters: all records come first, then the symbols in the order of their definition.
  o.cod = records + symbols_cod;
  expect_outcome(assemble(fs, fs, "many.s"), o, {{"many.s", source}});
}

// ---- long names and open strings ----------------------------------------------

TEST(Hostile, LongNamesAndOpenStrings) {
  using S = std::map<std::string, std::string>;
  // 81 and 82 characters lie on the two sides of the identifier limit; the long name shows that a
  // report cuts its text at 256 characters.
  const std::string n81(81, 'n'), n82(82, 'n'), n10k(10000, 'n');
  const std::vector<Case> cases = {
      {"a label of 81 characters is defined and listed whole",
       [&] { return S{{"main.s", n81 + ":\n"}}; },
       [&] {
         Outcome o;
         o.source_name = "main.s";
         o.listing = hostile::list_plain('T', 0, n81 + ":");
         // Written out by hand: a name this long runs straight into its type and address, with no
         // blank between them.
         o.labels = "  " + n81 + "T-0000\n";
         o.symbols = 1;
         o.cod = cod_symbol('T', 0, n81);
         return o;
       }},
      {"a label of 82 characters is too long",
       [&] { return S{{"main.s", n82 + ":\n"}}; },
       [&] { return failed_pass1("main.s", report(1, 4, 1, "main.s", n82), 1); }},
      {"a label of 10,000 characters is too long; the report shows 256 of them",
       [&] { return S{{"main.s", n10k + ":\n        stop\n"}}; },
       [&] { return failed_pass1("main.s", report(1, 4, 1, "main.s", n10k.substr(0, 256)), 1); }},
      {"a 10,000-character reference to a label",
       [&] { return S{{"main.s", "        bral " + n10k + "\n"}}; },
       [&] { return failed_pass1("main.s", report(1, 4, 1, "main.s", n10k.substr(0, 256)), 1); }},
      {"a string left open at the end of the line",
       [] { return S{{"main.s", "        .data\n        .ascii \"abc\n        stop\n"}}; },
       [] { return failed_pass1("main.s", report(1, 2, 2, "main.s", "abc"), 1); }},
      {"a string left open at the end of the file",
       [] { return S{{"main.s", "        .ascii \"abc"}}; },
       [] { return failed_pass1("main.s", report(1, 2, 1, "main.s", "abc"), 1); }},
      {"a string cut by a 0xFF byte is left open",
       [] { return S{{"main.s", "        .ascii \"ab\xFF" "cd\"\n"}}; },
       [] { return failed_pass1("main.s", report(1, 2, 1, "main.s", "ab"), 1); }},
      {"a character constant left open reports the text of the token before it",
       [] { return S{{"main.s", "        .byte 'a\n"}}; },
       [] { return failed_pass1("main.s", report(1, 6, 1, "main.s", "byte"), 1); }},
      {"a backslash at the end of the line closes the string and stays in it",
       [] { return S{{"main.s", "        .data\n        .ascii \"abc\\\n"}}; },
       [] {
         Outcome o;
         o.source_name = "main.s";
         // The row at D0000 shows 61 62 as 6261. The second row, 5C63, holds the c and in its high
         // half the backslash, which is stored as data instead of escaping anything.
         o.listing = hostile::list_plain('D', 0, "        .data") + "D0000 6261           .ascii \"abc\\\n" +
                     "D0002 5C63\n";
         o.data_bytes = 4;
         o.cod = cod_record('D', 0, {0x61, 0x62, 0x63, 0x5C});
         return o;
       }},
  };
  run_cases(cases);
}

// ---- every directive with every wrong operand form ---------------------------------

// One operand field per format code; a directive refuses every format below
// 30 that it does not accept with 119 (no text), and ignores the formats
// 30..34 without a report. Either way it does nothing else.
TEST(Hostile, EveryDirectiveWithEveryWrongOperandForm) {
  // Maps a format code to an operand field that has that form. There is no row for code 14, so
  // that form is not tried.
  const std::map<int, const char*> fields = {
      {0, ""},
      {1, "1, 2, 3"},
      {2, "\"s\""},
      {3, "1"},
      {4, "1, t"},
      {5, "1, 2"},
      {6, "r1"},
      {7, "r1, r2"},
      {8, "r1, r2, r3"},
      {9, "r1, cc"},
      {10, "cc, r1"},
      {11, "1, r1"},
      {12, "1, r1, r2"},
      {13, "1, cc"},
      {15, "r1, 1"},
      {16, "(r8), r1"},
      {17, "r1, (r8)"},
      {18, "(r8)+, r1"},
      {19, "r1, (r8)+"},
      {20, "-(r8), r1"},
      {21, "r1, -(r8)"},
      {22, "(r8)*, r1"},
      {23, "r1, (r8)*"},
      {24, "(1, r8), r1"},
      {25, "r1, (1, r8)"},
      {26, "(r0, r8), r1"},
      {27, "r1, (r0, r8)"},
      {28, "(r8)+, \"s\""},
      {29, "\"s\", (r8)+"},
      {30, "-(r8), \"s\""},
      {31, "\"s\", -(r8)"},
      {32, "(r8, u0)*, r1, r2"},
      {33, "(r8, 1)*, r1, r2"},
      {34, "(1, r8), r1, r2"},
  };
  // The operand formats each directive accepts.
  const std::map<std::string, std::set<int>> accepts = {
      {"adrofs", {3}}, {"ascii", {2}},   {"asciz", {2}}, {"byte", {1, 3, 5}}, {"data", {0}},
      {"include", {2}}, {"isa", {2, 6}}, {"long", {1, 3, 5}}, {"org", {3}},  {"p2align", {3}},
      {"set", {5}},    {"short", {1, 3, 5}}, {"text", {0}},
  };
  // Run once in the text section and once after a .data line, to show that a refusal does not
  // depend on the current section.
  for (const char* section : {"", "        .data\n"}) {
    SCOPED_TRACE(*section ? "data section" : "text section");
    std::string source = section;
    unsigned line = *section ? 1 : 0;
    std::string reports;
    int count = 0;
    for (const auto& [name, formats] : accepts) {
      for (const auto& [format, field] : fields) {
        // Accepted forms are left out because they would take effect, for example by switching the
        // section or opening an include file.
        if (formats.count(format)) continue;
        source += "        ." + name + " " + field + "\n";
        // Counted before the format is checked: formats from 30 up cause no report but still
        // occupy a line, and later reports must carry the right number.
        ++line;
        // 13 directives with 29 formats below 30 make 377 pairs; 20 of them are accepted, so 357
        // reports are expected in each round.
        if (format < 30) reports += report(++count, 119, line, "main.s");
      }
    }
    MemoryFileSystem fs;
    fs.files["main.s"] = source;
    expect_outcome(assemble(fs, fs, "main.s"), failed_pass1("main.s", reports, count), {{"main.s", source}});
  }
}

// ---- includes ------------------------------------------------------------------

TEST(Hostile, BadIncludes) {
  using S = std::map<std::string, std::string>;
  const std::vector<Case> cases = {
      {"a missing include file: 105 naming it, the main source goes on",
       [] { return S{{"main.s", "        .include \"nothere.s\"\n        stop\n        bogus\n"}}; },
       [] {
         return failed_pass1("main.s", report(1, 105, 1, "main.s", "nothere.s") +
                                           report(2, 61, 3, "main.s", "bogus"), 2);
       }},
      {"an include with an empty name",
       [] { return S{{"main.s", "        .include \"\"\n"}}; },
       [] { return failed_pass1("main.s", report(1, 105, 1, "main.s", ""), 1); }},
      {"an include of the source itself: a cycle, refused before any line of it is read",
       [] { return S{{"main.s", "        .include \"main.s\"\nlab:\n        stop\n"}}; },
       [] {
         // The report's text gives the whole include chain. The label behind the include is still
         // defined, so the refusal affects that one directive and not the file.
         return failed_pass1("main.s", report(1, 162, 1, "main.s", "main.s -> main.s"), 1,
                             hostile::label_line("lab", 'T', 0), 1);
       }},
  };
  run_cases(cases);
}

// An include that cannot be read (like a directory): 105, as if missing.
TEST(Hostile, IncludeThatCannotBeRead) {
  MemoryFileSystem fs;
  const std::string source = "        .include \"dir\"\n        stop\n";
  fs.files["main.s"] = source;
  // The entry exists, which is what separates this case from a missing file; the flag below makes
  // reading it fail.
  fs.files["dir"] = "";
  fs.unreadable["dir"] = true;
  // The directory's entry has to be listed among the sources, or expect_outcome would call it an
  // unexpected file.
  expect_outcome(assemble(fs, fs, "main.s"), failed_pass1("main.s", report(1, 105, 1, "main.s", "dir"), 1),
                 {{"main.s", source}, {"dir", ""}});
}

// ---- outputs that would overwrite the source -------------------------------------

TEST(Hostile, SourceNamedLikeAnOutput) {
  // x.log: the log would be the source; nothing is opened for writing.
  {
    MemoryFileSystem fs;
    const std::string source = "        stop\n\x01\xFF\n";
    fs.files["x.log"] = source;
    // Checked by hand, since expect_outcome would take the source itself for the log.
    RunResult r = assemble(fs, fs, "x.log");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, hostile::banner() + hostile::report_bare(136, "x.log") + "\n  error(s):   1\n\n");
    // Comparing the whole map shows that the source kept its odd bytes and that neither a code
    // file nor anything else was created.
    EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"x.log", source}}));
  }
  // x.cod: both passes run; the code file would be the source and is refused.
  {
    MemoryFileSystem fs;
    const std::string source = "        stop\n";
    fs.files["x.cod"] = source;
    Outcome o;
    o.source_name = "x.cod";
    o.listing = hostile::list_text(0, kStop, "        stop");
    o.text_words = 1;
    o.codefile_reports = hostile::report_codefile(1, 136, "x.cod");
    o.errors = 1;
    // expect_outcome does not fit here either: with cod unset it demands that x.cod be absent, but
    // x.cod is the source and must survive.
    RunResult r = assemble(fs, fs, "x.cod");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), r.files.at("x.log")));
    EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), r.console));
    EXPECT_EQ(r.files.at("x.cod"), source);
    // The source and the log, and nothing else: the refused code file leaves no other file behind.
    EXPECT_EQ(r.files.size(), 2u);
  }
}

// ---- sources that change between the passes -------------------------------------

namespace {

// A source stream that yields its first `good` bytes and then fails.
class FailingStream final : public SourceStream {
 public:
  // good must not exceed the size of data, because read copies up to that position without looking
  // at the size. With good = 0 the first read fails.
  FailingStream(std::string data, size_t good) : data_(std::move(data)), good_(good) {}
  // Hands out the good bytes first and reports the failure on a later call: with good = 7 and a
  // large buffer it returns 7, then -1. It does not signal a normal end of file at that point, and
  // once it fails it keeps failing.
  long read(char* buf, size_t n) override {
    if (pos_ >= good_) return -1;
    // Limits the copy both to the caller's buffer and to the bytes still good.
    n = std::min(n, good_ - pos_);
    std::memcpy(buf, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }

 private:
  std::string data_;
  size_t good_;
  size_t pos_ = 0;
};

// A memory file system in which named files change once they have been
// opened a given number of times: they vanish, become unreadable, or fail
// after some bytes.
class ChangingFileSystem final : public FileSystem {
 public:
  enum class Change { vanish, unreadable, fail_after };
  // An aggregate, so {1, change} is enough for the changes that need no byte count; good_bytes
  // matters for fail_after alone.
  struct Rule {
    int opens_before;  // opens that still see the file as it is
    Change change;
    size_t good_bytes = 0;
  };
  // Public so that a test can fill in the sources and pass this object to assemble as the place
  // where the files live.
  MemoryFileSystem mem;
  std::map<std::string, Rule> rules;

  std::unique_ptr<SourceStream> open_read(const std::string& path) override {
    auto it = rules.find(path);
    // The counter is compared before it is increased. With opens_before = 1 the first open
    // compares 0 and sees the real file; the second compares 1 and gets the change, as do all
    // later ones. Paths without a rule are not counted.
    if (it != rules.end() && opens_[path]++ >= it->second.opens_before) {
      switch (it->second.change) {
        case Change::vanish: return nullptr;
        // Opening succeeds here and the first read fails, whereas a vanished file already gives a
        // null stream.
        case Change::unreadable: return std::make_unique<FailingStream>("", 0);
        case Change::fail_after:
          // at() throws for an unknown path, so a fail_after rule needs its file to be present in
          // mem.
          return std::make_unique<FailingStream>(mem.files.at(path), it->second.good_bytes);
      }
    }
    return mem.open_read(path);
  }
  // Everything except reading goes straight to mem, so the outputs end up in the map that assemble
  // collects.
  std::unique_ptr<OutBuf> open_write(const std::string& p) override { return mem.open_write(p); }
  std::unique_ptr<OutBuf> open_temp(const std::string& f, std::string& t) override { return mem.open_temp(f, t); }
  bool rename_over(const std::string& t, const std::string& f) override { return mem.rename_over(t, f); }
  void remove(const std::string& p) override { mem.remove(p); }
  bool same_file(const std::string& a, const std::string& b) override { return mem.same_file(a, b); }

 private:
  std::map<std::string, int> opens_;
};

}  // namespace

TEST(Hostile, SourceChangesBetweenPasses) {
  using Change = ChangingFileSystem::Change;
  const std::string source = "start:\n        stop\n        jump\n";
  // Pass 1 reads the whole source; pass 2 cannot open it: 105 on the
  // console only, pass 2 does nothing, no code file.
  for (Change change : {Change::vanish, Change::unreadable}) {
    SCOPED_TRACE(change == Change::vanish ? "deleted" : "unreadable");
    ChangingFileSystem fs;
    fs.mem.files["p.s"] = source;
    // One untouched open is enough for pass 1, which reads the source once; the open for pass 2
    // meets the change.
    fs.rules["p.s"] = {1, change};
    RunResult r = assemble(fs, fs.mem, "p.s");
    Outcome o;
    o.source_name = "p.s";
    o.pass2 = false;
    // The label was defined in pass 1, so it is listed and counted although pass 2 produced
    // nothing.
    o.labels = hostile::label_line("start", 'T', 0);
    o.symbols = 1;
    o.errors = 1;
    // Pass 2 did not start: no listing, but the driver's line break after it.
    const std::string log = "\n\n\n - label listing\n\n" + o.labels + "\n\n" + hostile::statistics(0, 0, 1);
    EXPECT_EQ(r.status, 1);
    // Compared with a text built here, because the log carries no trace of the 105 report that the
    // console shows.
    EXPECT_EQ(r.files.at("p.log"), log);
    EXPECT_EQ(r.console, hostile::banner() + "  - pass 1\n" + hostile::report_bare(105, "p.s") + "\n" +
                             "\n  error(s):   1\n\n");
    EXPECT_EQ(r.files.count("p.cod"), 0u);
  }
  // Pass 2 can read only the first line: the read error is reported at the
  // line where reading stopped, and the run fails.
  {
    ChangingFileSystem fs;
    fs.mem.files["p.s"] = source;
    fs.rules["p.s"] = {1, Change::fail_after, 7};
    RunResult r = assemble(fs, fs.mem, "p.s");
    Outcome o;
    o.source_name = "p.s";
    const std::string rep = report(1, 105, 2, "p.s", "p.s");
    o.listing = hostile::list_plain('T', 0, "start:") + rep;
    o.pass2_reports = rep;
    o.labels = hostile::label_line("start", 'T', 0);
    o.symbols = 1;
    o.errors = 1;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), r.files.at("p.log")));
    EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), r.console));
    EXPECT_EQ(r.files.count("p.cod"), 0u);
  }
  // The include file vanishes before pass 2: 105 at the include line in
  // pass 2; the main source goes on; no code file.
  {
    ChangingFileSystem fs;
    fs.mem.files["main.s"] = "        .include \"inc.s\"\n        stop\n";
    fs.mem.files["inc.s"] = "inc:\n        jump\n";
    // Pass 1 reads the include file and defines its label; pass 2 cannot open it any more.
    fs.rules["inc.s"] = {1, Change::vanish};
    RunResult r = assemble(fs, fs.mem, "main.s");
    Outcome o;
    o.source_name = "main.s";
    const std::string rep = report(1, 105, 1, "main.s", "inc.s");
    // The report comes before the line it belongs to. Without the included jump, stop is listed at
    // word 0, although in pass 1 it came after that jump.
    o.listing = rep + hostile::list_plain('T', 0, "        .include \"inc.s\"") +
                hostile::list_text(0, kStop, "        stop");
    o.pass2_reports = rep;
    o.labels = hostile::label_line("inc", 'T', 0);
    // Just the stop: the jump from the include file is missing in pass 2, while the label inc from
    // pass 1 is still counted.
    o.text_words = 1;
    o.symbols = 1;
    o.errors = 1;
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), r.files.at("main.log")));
    EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), r.console));
    // A word was assembled, but the error in pass 2 is enough to keep the code file from being
    // left behind.
    EXPECT_EQ(r.files.count("main.cod"), 0u);
  }
}
