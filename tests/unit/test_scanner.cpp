// Character tables and the token scanner.
//
// Each line is copied into a buffer of exactly its length plus the end mark,
// so that the address sanitizer catches any read past the end of a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lex/charclass.h"
#include "lex/scanner.h"

namespace vorn {
namespace {

// ---------------------------------------------------------------------------
// Character tables

TEST(CharClass, EveryByteHasItsTokenClass) {
  // Classes are written out as plain numbers, so a renumbering in the table shows up here as a
  // mismatch for every byte of the class.
  struct Group {
    int cls;
    std::string bytes;
  };
  // Both ends are included, and the int counter lets a range start at zero or run up to 0xFE
  // without wrapping. The zero byte survives because it is appended to a std::string, which keeps
  // its own length.
  auto range = [](int lo, int hi) {
    std::string s;
    for (int b = lo; b <= hi; ++b) s += static_cast<char>(b);
    return s;
  };
  const std::vector<Group> groups = {
      {0, range(0x00, 0x08) + "\x0B\x0C" + range(0x0E, 0x1F) + "$?@\\`{}" + range(0x80, 0xFE)},
      {1, "#%()*+,-./:[]^~"},
      {2, "<>=!&|"},
      {3, range('A', 'Z') + range('a', 'z') + "_"},
      {4, range('0', '9')},
      {5, "\""},
      {6, "\t\n\r "},
      {7, "'"},
      {9, ";"},
      {12, "\x7F\xFF"},
  };
  int want[256];
  // -1 marks a byte no group has claimed yet. It catches both a byte listed twice and a byte left
  // out, so the groups must split all 256 values exactly.
  std::fill(std::begin(want), std::end(want), -1);
  for (const Group& g : groups)
    for (unsigned char b : g.bytes) {
      ASSERT_EQ(want[b], -1) << "byte listed twice: " << int(b);
      want[b] = g.cls;
    }
  for (int b = 0; b < 256; ++b) {
    ASSERT_NE(want[b], -1) << "byte not listed: " << b;
    EXPECT_EQ(kTokenClass[b], want[b]) << "byte " << b;
  }
}

TEST(CharClass, IdentifierAndDigitTables) {
  for (int b = 0; b < 256; ++b) {
    const bool upper = b >= 'A' && b <= 'Z', lower = b >= 'a' && b <= 'z', digit = b >= '0' && b <= '9';
    EXPECT_EQ(kIdentifierChar[b], (upper || lower || digit || b == '_') ? 1 : 0) << b;
    // Non-digits are expected to hold 40 rather than 0, which keeps them apart from the digit
    // zero. The hexadecimal table uses the same marker, above its highest digit value of 15.
    EXPECT_EQ(kDecimalDigit[b], digit ? b - '0' : 40) << b;
    int hex = 40;
    if (digit) hex = b - '0';
    if (b >= 'A' && b <= 'F') hex = b - 'A' + 10;
    if (b >= 'a' && b <= 'f') hex = b - 'a' + 10;
    EXPECT_EQ(kHexDigit[b], hex) << b;
  }
}

TEST(CharClass, KeywordFoldingTable) {
  for (int b = 0; b < 128; ++b) {
    // Zero stands for a byte that is not folded to any keyword character. Capitals fold to small
    // letters ('M', 77, becomes 'm', 109), while small letters, digits, '.' and '_' stay as they
    // are. Only the first 128 entries are checked.
    int want = 0;
    if (b >= 'A' && b <= 'Z') want = b - 'A' + 'a';
    if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == '_') want = b;
    EXPECT_EQ(kKeywordFold[b], want) << b;
  }
}

TEST(CharClass, OperatorAndEscapeTables) {
  EXPECT_STREQ(kTwoCharOperators[0].name, "<<");
  EXPECT_EQ(kTwoCharOperators[0].token, 301);
  EXPECT_STREQ(kTwoCharOperators[1].name, ">>");
  EXPECT_EQ(kTwoCharOperators[1].token, 300);
  // Token 0 in entry 8 follows the eight operators, so it can end a search through the table.
  EXPECT_EQ(kTwoCharOperators[8].token, 0);
  EXPECT_EQ(std::string(kEscapeLetters, 3), "nt0");
  EXPECT_EQ(kEscapeValues[0], 10);
  EXPECT_EQ(kEscapeValues[1], 9);
  EXPECT_EQ(kEscapeValues[2], 0);
  // The values run parallel to the letters n, t and 0, with one more entry after them. That extra
  // zero agrees with the character constant '\q' below, whose unlisted letter gives 0.
  EXPECT_EQ(kEscapeValues[3], 0);
}

// ---------------------------------------------------------------------------
// Scanner harness

// A source line in a buffer of exactly its length plus the end mark.
struct Line {
  size_t n;
  std::unique_ptr<unsigned char[]> buf;
  explicit Line(const std::string& text) : n(text.size()), buf(new unsigned char[text.size() + 1]) {
    std::memcpy(buf.get(), text.data(), n);
    // The mark occupies the one extra byte, so even an empty text has a readable buffer holding
    // just 0xFF.
    buf[n] = 0xFF;
  }
  const unsigned char* begin() const { return buf.get(); }
  // Points at the mark itself, not past it. Both pointers are valid only as long as this Line
  // lives, so it must outlast the scanning.
  const unsigned char* end_mark() const { return buf.get() + n; }
};

// Takes a length instead of relying on a terminator, so that zero bytes inside a string token show
// up as \x00.
std::string quoted(const char* p, size_t n) {
  std::string s = "'";
  for (size_t i = 0; i < n; ++i) {
    // Without the unsigned conversion a signed char such as 0x80 would be widened to a negative
    // int and print as ffffff80 instead of 80.
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '\'' || c == '\\') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      s += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    }
  }
  return s + "'";
}

// One scanned token as text: "E<err> " for a failed scan, then
//   num/fwd/bwd <val> '<text>'   numbers, character constants, label references
//   id '<text>'  str '<text>'    identifiers, strings (len appended when over 256)
//   op '<c>'                     single characters
//   eol                          end of line (text shown only if not empty)
//   tok <code> '<text>'          anything else (keywords, operators, code 0)
std::string render(const Scanner& s, int ok) {
  std::string out;
  // An error number left over after a successful scan is also put into the text, so that an
  // expected list without it fails.
  if (!ok) out = "E" + std::to_string(s.error) + " ";
  else if (s.error != Scanner::kNoError) out = "(ok with err " + std::to_string(s.error) + ") ";
  // strlen stops at the first zero byte, which suits every token but strings; those are quoted
  // again below from their counted length.
  const std::string text = quoted(s.token_text, std::strlen(s.token_text));
  switch (s.token) {
    case tok_number: return out + "num " + std::to_string(s.value) + " " + text;
    case tok_lfwd: return out + "fwd " + std::to_string(s.value) + " " + text;
    case tok_lbwd: return out + "bwd " + std::to_string(s.value) + " " + text;
    case tok_eol: return out + "eol" + (s.token_text[0] ? " " + text : "");
    case tok_ident:
    case tok_string: {
      out += s.token == tok_ident ? "id " : "str ";
      // The length counts characters beyond those stored: an identifier of 300 has length 300 but
      // only 256 characters in the text. Taking the smaller value keeps the reads below within the
      // stored part.
      const size_t kept = std::min<size_t>(static_cast<size_t>(s.length), Scanner::kTextMax);
      out += s.token == tok_ident ? text : quoted(s.token_text, kept);
      if (s.token == tok_ident && s.length != static_cast<int>(std::strlen(s.token_text)))
        out += "/len " + std::to_string(s.length);
      if (s.token == tok_string && s.length > Scanner::kTextMax) out += "/len " + std::to_string(s.length);
      // Looks at the byte right after the kept text, so the text buffer must have room for a
      // terminator even when all 256 characters are used.
      if (s.token_text[kept] != '\0') out += "/unterminated";
      return out;
    }
    default:
      if (s.token >= 33 && s.token <= 126 && s.token_text[0] == static_cast<char>(s.token) && s.token_text[1] == 0)
        return out + "op " + text;
      return out + "tok " + std::to_string(s.token) + " " + text;
  }
}

// Scans a whole line; checks on the way that the read position never leaves
// the line and that the end of line, once returned, is returned again
// without any further reading.
std::vector<std::string> scan_line(const std::string& text, const Keyword* kw = nullptr, int kwn = 0) {
  // The scanner is handed pointers into this buffer, so the buffer has to stay alive until the
  // repeated scans at the end are done.
  Line line(text);
  Scanner s;
  s.reset(kw, kwn);
  s.set_line(line.begin(), line.end_mark());
  std::vector<std::string> out;
  // The bound keeps a scanner that fails to reach the end of line from hanging the test; the token
  // list then lacks its final "eol" and the comparison fails.
  for (int guard = 0; guard < 100000; ++guard) {
    const int ok = s.scan();
    EXPECT_GE(s.read_pos, line.begin());
    EXPECT_LE(s.read_pos, line.end_mark());
    out.push_back(render(s, ok));
    if (s.token == tok_eol) break;
  }
  const unsigned char* at = s.read_pos;
  for (int again = 0; again < 3; ++again) {
    EXPECT_EQ(s.scan(), 1);
    EXPECT_EQ(s.token, tok_eol);
    EXPECT_EQ(s.error, Scanner::kNoError);
    EXPECT_STREQ(s.token_text, "");
    EXPECT_EQ(s.read_pos, at);
  }
  return out;
}

// The expected list has to include the closing "eol", because scan_line records that token before
// it stops.
struct ScanCase {
  std::string line;
  std::vector<std::string> want;
};

// With the default null table and zero count no word can be a keyword, so names come out as plain
// identifiers.
void run_cases(const std::vector<ScanCase>& cases, const Keyword* kw = nullptr, int kwn = 0) {
  for (const ScanCase& c : cases) {
    EXPECT_EQ(scan_line(c.line, kw, kwn), c.want) << "line " << quoted(c.line.data(), c.line.size());
  }
}

// ---------------------------------------------------------------------------
// Token kinds

TEST(Scanner, Numbers) {
  // The prefix letter is left out of the text, so 0x1F reads '01F', and a leading zero alone does
  // not mean octal. Values wrap at 32 bits and are shown signed: 4294967297 is 2^32 + 1 and gives
  // 1, 4294967295 gives -1, and 0x123456789 keeps 0x23456789, which is 591751049. In 0b102 the 2
  // is no binary digit, so it starts a number of its own.
  run_cases({
      {"0x1F", {"num 31 '01F'", "eol"}},
      {"0x1f", {"num 31 '01f'", "eol"}},
      {"0x1b", {"num 27 '01b'", "eol"}},
      {"0b101", {"num 5 '0101'", "eol"}},
      {"017", {"num 17 '017'", "eol"}},
      {"4294967297", {"num 1 '4294967297'", "eol"}},
      {"4294967295", {"num -1 '4294967295'", "eol"}},
      {"99999999999999999999", {"num 1661992959 '99999999999999999999'", "eol"}},
      {"0xFFFFFFFF", {"num -1 '0FFFFFFFF'", "eol"}},
      {"0x100000001", {"num 1 '0100000001'", "eol"}},
      {"0x123456789", {"num 591751049 '0123456789'", "eol"}},
      {"0x 5", {"num 0 '0'", "num 5 '5'", "eol"}},
      {"0x", {"num 0 '0'", "eol"}},
      {"0xg", {"num 0 '0'", "id 'g'", "eol"}},
      {"0X1", {"num 0 '0'", "id 'X1'", "eol"}},
      {"0B1", {"num 0 '0'", "id 'B1'", "eol"}},
      {"00x1", {"num 0 '00'", "id 'x1'", "eol"}},
      {"0b", {"num 0 '0'", "eol"}},
      {"0b2", {"num 0 '0'", "num 2 '2'", "eol"}},
      {"0b102", {"num 2 '010'", "num 2 '2'", "eol"}},
      {"12+3", {"num 12 '12'", "op '+'", "num 3 '3'", "eol"}},
      {"7abc", {"num 7 '7'", "id 'abc'", "eol"}},
  });
}

TEST(Scanner, LocalLabelReferences) {
  // A small f or b directly after the digits turns a number into a reference and is consumed
  // without entering the text. After a lone 0 the first b is taken as the binary prefix, so "0b"
  // is the number 0 and a second b is needed for backward 0. Only one suffix letter is taken:
  // "12fb" leaves the b as an identifier.
  run_cases({
      {"1f", {"fwd 1 '1'", "eol"}},
      {"1b", {"bwd 1 '1'", "eol"}},
      {"1F", {"num 1 '1'", "id 'F'", "eol"}},
      {"1B", {"num 1 '1'", "id 'B'", "eol"}},
      {"0f", {"fwd 0 '0'", "eol"}},
      {"0bb", {"bwd 0 '0'", "eol"}},
      {"0b1f", {"fwd 1 '01'", "eol"}},
      {"12fb", {"fwd 12 '12'", "id 'b'", "eol"}},
      {"1f2", {"fwd 1 '1'", "num 2 '2'", "eol"}},
      {"9b,1f", {"bwd 9 '9'", "op ','", "fwd 1 '1'", "eol"}},
  });
}

// A character constant leaves the token text of the token before it.
TEST(Scanner, CharacterConstants) {
  // In 'AB' the scan takes A, finds B where the closing quote should be and fails with 65. B is
  // then scanned as an identifier, and the last quote opens a constant with nothing in it, giving
  // error 6 and value 0. Bytes from 0x80 up come out negative, 0x80 as -128, but 0xFF ends the
  // line even between quotes.
  run_cases({
      {"x 'A'", {"id 'x'", "num 65 'x'", "eol"}},
      {R"(x '\n')", {"id 'x'", "num 10 'x'", "eol"}},
      {R"(x '\t')", {"id 'x'", "num 9 'x'", "eol"}},
      {R"(x '\0')", {"id 'x'", "num 0 'x'", "eol"}},
      {R"(x '\q')", {"id 'x'", "num 0 'x'", "eol"}},
      {R"(x '\'')", {"id 'x'", "num 0 'x'", "eol"}},
      {"x ' '", {"id 'x'", "num 32 'x'", "eol"}},
      {"x '''", {"id 'x'", "num 39 'x'", "eol"}},
      {"x ';'", {"id 'x'", "num 59 'x'", "eol"}},
      {"x '\x80'", {"id 'x'", "num -128 'x'", "eol"}},
      {"x '\xFE'", {"id 'x'", "num -2 'x'", "eol"}},
      {"x 'A' y", {"id 'x'", "num 65 'x'", "id 'y'", "eol"}},
      {"x 'AB'", {"id 'x'", "E6 num 65 'x'", "id 'B'", "E6 num 0 'B'", "eol"}},
      {"x 'A", {"id 'x'", "E6 num 65 'x'", "eol"}},
      {"x 'A;", {"id 'x'", "E6 num 65 'x'", "eol"}},
      {"x '", {"id 'x'", "E6 num 0 'x'", "eol"}},
      {R"(x '\)", {"id 'x'", "E6 num 0 'x'", "eol"}},
      {"x '\xFF'", {"id 'x'", "E6 num 0 'x'", "eol"}},
  });
}

TEST(Scanner, Strings) {
  using namespace std::string_literals;
  // Strings treat escapes differently from character constants: \n and \0 are converted, while \t
  // and a doubled backslash give error 7 and add nothing to the text. A backslash before a quote
  // is itself kept and the quote still closes the string, so "a\"b" yields a string, the
  // identifier b and then an unterminated empty string. When the closing quote is also absent,
  // error 2 is reported instead of 7.
  run_cases({
      {R"("abc")", {"str 'abc'", "eol"}},
      {R"("")", {"str ''", "eol"}},
      {R"("a;b" c)", {"str 'a;b'", "id 'c'", "eol"}},
      {R"("a"b)", {"str 'a'", "id 'b'", "eol"}},
      {R"("a\")", {R"(str 'a\\')", "eol"}},
      {R"("a\)", {R"(str 'a\\')", "eol"}},
      {R"("a\"b")", {R"(str 'a\\')", "id 'b'", "E2 str ''", "eol"}},
      {R"("a\nb")", {R"(str 'a\x0ab')", "eol"}},
      {R"("a\0b")", {R"(str 'a\x00b')", "eol"}},
      {R"("a\tb")", {"E7 str 'ab'", "eol"}},
      {R"("\\")", {"E7 str ''", "eol"}},
      {R"("abc)", {"E2 str 'abc'", "eol"}},
      {R"("a\tb)", {"E2 str 'ab'", "eol"}},
      {"\"a\xFF" "b\"", {"E2 str 'a'", "eol"}},
      {"\"a\\\xFF" "b\"", {R"(str 'a\\')", "eol"}},
      {"\"\x80\x7F\xFE\x01\"", {R"(str '\x80\x7f\xfe\x01')", "eol"}},
      {"\"a\0b\""s, {R"(str 'a\x00b')", "eol"}},
  });
}

TEST(Scanner, IdentifiersAndSingleCharacters) {
  std::vector<std::string> singles;
  // No two neighbours in this list form a two-character operator, so the same characters can be
  // scanned as one unbroken line below.
  for (char c : std::string("!#%&()*+,-./:=[]^|~")) singles.push_back("op '" + std::string(1, c) + "'");
  singles.push_back("eol");
  run_cases({
      {"abc_9 Z", {"id 'abc_9'", "id 'Z'", "eol"}},
      {"_x", {"id '_x'", "eol"}},
      {"ab+cd", {"id 'ab'", "op '+'", "id 'cd'", "eol"}},
      {"a:", {"id 'a'", "op ':'", "eol"}},
      {"!#%&()*+,-./:=[]^|~", singles},
  });
}

TEST(Scanner, TwoCharacterOperators) {
  // Matching runs from left to right and takes the longer operator first: "===" is "==" then "=".
  // Both characters must form a listed pair, so "<>" and "=<" split into single ones, as do pairs
  // with a space between them.
  run_cases({
      {"<<", {"tok 301 '<<'", "eol"}},
      {">>", {"tok 300 '>>'", "eol"}},
      {"<=", {"tok 322 '<='", "eol"}},
      {">=", {"tok 323 '>='", "eol"}},
      {"==", {"tok 320 '=='", "eol"}},
      {"!=", {"tok 321 '!='", "eol"}},
      {"&&", {"tok 324 '&&'", "eol"}},
      {"||", {"tok 325 '||'", "eol"}},
      {"=", {"op '='", "eol"}},
      {"!", {"op '!'", "eol"}},
      {"& &", {"op '&'", "op '&'", "eol"}},
      {"|&", {"op '|'", "op '&'", "eol"}},
      {"!!x", {"op '!'", "op '!'", "id 'x'", "eol"}},
      {"===", {"tok 320 '=='", "op '='", "eol"}},
      {"<==", {"tok 322 '<='", "op '='", "eol"}},
      {"a!=b", {"id 'a'", "tok 321 '!='", "id 'b'", "eol"}},
      {"=<", {"op '='", "op '<'", "eol"}},
      {"< <", {"op '<'", "op '<'", "eol"}},
      {"<>", {"op '<'", "op '>'", "eol"}},
      {"><", {"op '>'", "op '<'", "eol"}},
      {"<<<", {"tok 301 '<<'", "op '<'", "eol"}},
      {">>>>", {"tok 300 '>>'", "tok 300 '>>'", "eol"}},
      {"a<<b", {"id 'a'", "tok 301 '<<'", "id 'b'", "eol"}},
      {"<", {"op '<'", "eol"}},
  });
}

TEST(Scanner, IllegalFirstCharacters) {
  // A failed scan here consumes just the offending byte, gives it as the text with token 0, and
  // leaves the scanner able to go on. The error number is 0 too, so failure has to be read from
  // the return value.
  std::vector<ScanCase> cases = {
      {"$x", {"E0 tok 0 '$'", "id 'x'", "eol"}},
      {"a $ b", {"id 'a'", "E0 tok 0 '$'", "id 'b'", "eol"}},
      {std::string("\0x", 2), {"E0 tok 0 ''", "id 'x'", "eol"}},
  };
  for (const char* bad : {"?", "@", "\\", "`", "{", "}", "\x01", "\x08", "\x0B", "\x0C", "\x0E", "\x1F",
                          "\x80", "\xC3", "\xFE"}) {
    // The digit appended to each bad byte must come out as a separate number, which shows that
    // nothing after the bad byte was swallowed.
    cases.push_back({std::string(bad) + "1", {"E0 tok 0 " + quoted(bad, 1), "num 1 '1'", "eol"}});
  }
  run_cases(cases);
}

TEST(Scanner, WhiteSpaceCommentsAndLineEnds) {
  // A line feed within the line is mere white space, whereas ';', 0x7F and 0xFF each end it. The
  // literals are split after \xFF because a following b would be read as another hexadecimal
  // digit.
  run_cases({
      {"", {"eol"}},
      {"   \t", {"eol"}},
      {"\t\r\n a\r", {"id 'a'", "eol"}},
      {";", {"eol"}},
      {"a ; b", {"id 'a'", "eol"}},
      {"a;b", {"id 'a'", "eol"}},
      {"a\x7F b", {"id 'a'", "eol"}},
      {"a\xFF" "b", {"id 'a'", "eol"}},
      {"\xFF" "b", {"eol"}},
  });
}

// A zero byte that ends a token is dropped; after white space one zero byte
// is skipped; anywhere else it is an illegal first character.
TEST(Scanner, ZeroBytes) {
  using namespace std::string_literals;
  // Pending 0 means that no character is held, so a zero byte read while looking past a token
  // vanishes. A name, a number or '<' looks one byte ahead and loses it; ',' does not, so the zero
  // after it is scanned and fails. In " \0\0x" the space uses up the first zero and the second is
  // illegal. The s suffix keeps the zeros in the length, and "12\0" is split from "3" so that the
  // escape does not take the 3.
  run_cases({
      {"ab\0cd"s, {"id 'ab'", "id 'cd'", "eol"}},
      {"12\0" "3"s, {"num 12 '12'", "num 3 '3'", "eol"}},
      {"1\0 2"s, {"num 1 '1'", "num 2 '2'", "eol"}},
      {"<\0<"s, {"op '<'", "op '<'", "eol"}},
      {"  \0x"s, {"id 'x'", "eol"}},
      {" \0\0x"s, {"E0 tok 0 ''", "id 'x'", "eol"}},
      {",\0x"s, {"op ','", "E0 tok 0 ''", "id 'x'", "eol"}},
      {"ab\0"s, {"id 'ab'", "eol"}},
      {"x '\0'"s, {"id 'x'", "num 0 'x'", "eol"}},
  });
}

TEST(Scanner, KeywordsOfTheTableInForce) {
  // Matching ignores case but needs the whole word: neither the shorter "mov" nor the longer
  // "moves" hits "move". "addsd" is unknown here and known with the next table, so the result
  // depends on the table in force.
  run_cases({{"MOVE Move move mov moves mo_ve addsd mtsr",
              {"tok 477 'MOVE'", "tok 477 'Move'", "tok 477 'move'", "id 'mov'", "id 'moves'",
               "id 'mo_ve'", "id 'addsd'", "tok 480 'mtsr'", "eol"}}},
            kBaseMnemonics, kBaseMnemonicCount);
  run_cases({{"addsd ADDSD mlhs mlhsd", {"tok 509 'addsd'", "tok 509 'ADDSD'", "tok 457 'mlhs'",
                                         "tok 501 'mlhsd'", "eol"}}},
            kDspMnemonics, kDspMnemonicCount);
  run_cases({{"R1 r1 r16 rF u1 t, f", {"tok 701 'R1'", "tok 701 'r1'", "id 'r16'", "tok 715 'rF'",
                                        "id 'u1'", "tok 749 't'", "op ','", "tok 748 'f'", "eol"}}},
            kBaseRegisters, kBaseRegisterCount);
  run_cases({{"u1 AE0 text", {"tok 721 'u1'", "tok 724 'AE0'", "id 'text'", "eol"}}}, kDspRegisters, kDspRegisterCount);
  run_cases({{"text Org", {"tok 680 'text'", "tok 682 'Org'", "eol"}}}, kDirectives, kDirectiveCount);
  run_cases({{"move r1", {"id 'move'", "id 'r1'", "eol"}}}, nullptr, 0);
  // A count of zero turns keywords off even though the table pointer is valid.
  run_cases({{"move", {"id 'move'", "eol"}}}, kBaseMnemonics, 0);
}

TEST(Scanner, KeywordEntryIsKeptUntilTheNextHit) {
  Line line("move mov 0 r1");
  Scanner s;
  s.reset(kBaseMnemonics, kBaseMnemonicCount);
  s.set_line(line.begin(), line.end_mark());
  ASSERT_EQ(s.scan(), 1);
  ASSERT_NE(s.keyword_found, nullptr);
  EXPECT_STREQ(s.keyword_found->name, "move");
  const Keyword* move = s.keyword_found;
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_ident);
  // A miss leaves the entry of the last hit in place, so keyword_found is meaningful only after
  // the token code shows that this scan found a keyword.
  EXPECT_EQ(s.keyword_found, move);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.keyword_found, move);
  // The table can be changed in the middle of a line without losing the read position: the next
  // scan goes on at r1 and looks it up among the registers.
  s.use_keywords(kBaseRegisters, kBaseRegisterCount);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, 701);
  ASSERT_NE(s.keyword_found, nullptr);
  EXPECT_STREQ(s.keyword_found->name, "r1");
}

// ---------------------------------------------------------------------------
// Limits

TEST(Scanner, IdentifierLength) {
  // 81 characters is the longest identifier accepted without error. From 82 on error 4 is
  // reported, yet the text is still stored up to 256 characters and the whole name is consumed.
  const std::string a81(81, 'a'), a82(82, 'a'), a300(300, 'a');
  const std::string kept = "'" + std::string(256, 'a') + "'";
  run_cases({
      {a81, {"id '" + a81 + "'", "eol"}},
      {a82, {"E4 id '" + a82 + "'", "eol"}},
      {a82 + "+b", {"E4 id '" + a82 + "'", "op '+'", "id 'b'", "eol"}},
      {a300, {"E4 id " + kept + "/len 300", "eol"}},
  });
  // Too long for a keyword table to matter: still an identifier.
  run_cases({{"move" + std::string(78, 'x'), {"E4 id 'move" + std::string(78, 'x') + "'", "eol"}}},
            kBaseMnemonics, kBaseMnemonicCount);
}

TEST(Scanner, StringLength) {
  const std::string x255(255, 'x'), x256(256, 'x'), x300(300, 'x');
  std::string nl255, nl256, nl255_text, nl256_text;
  // Each escape takes two bytes in the source but counts as one character, so 510 source bytes
  // still fit as a string of 255.
  for (int i = 0; i < 255; ++i) nl255 += "\\n", nl255_text += "\\x0a";
  nl256 = nl255 + "\\n";
  nl256_text = nl255_text + "\\x0a";
  // 255 characters pass; the 256th is still stored but raises error 3. That error wins over a
  // missing closing quote and over a bad escape, as the lines with 300 characters show.
  run_cases({
      {"\"" + x255 + "\"", {"str '" + x255 + "'", "eol"}},
      {"\"" + x256 + "\"", {"E3 str '" + x256 + "'", "eol"}},
      {"\"" + x300 + "\" y", {"E3 str '" + x256 + "'/len 300", "id 'y'", "eol"}},
      {"\"" + x300, {"E3 str '" + x256 + "'/len 300", "eol"}},
      {"\"" + x300 + "\\t\"", {"E3 str '" + x256 + "'/len 300", "eol"}},
      {"\"" + x255 + "\\t", {"E2 str '" + x255 + "'", "eol"}},
      {"\"" + nl255 + "\"", {"str '" + nl255_text + "'", "eol"}},
      {"\"" + nl256 + "\"", {"E3 str '" + nl256_text + "'", "eol"}},
      {"\"" + std::string(254, 'x') + "\\q\"", {"E7 str '" + std::string(254, 'x') + "'", "eol"}},
  });
}

TEST(Scanner, NumberLength) {
  const std::string ones(300, '1');
  // Extra digits are dropped from the text without an error but still enter the value. The
  // hexadecimal case ends in 7777777f, which is 2004318079, although its final f is not in the
  // text; the binary case has its low 32 bits all set, hence -1.
  run_cases({
      {ones, {"num -954437177 '" + std::string(256, '1') + "'", "eol"}},
      {"0x" + std::string(300, '7') + "f", {"num 2004318079 '0" + std::string(255, '7') + "'", "eol"}},
      {"0b" + std::string(300, '1') + "b", {"bwd -1 '0" + std::string(255, '1') + "'", "eol"}},
  });
}

// ---------------------------------------------------------------------------
// State between scans

TEST(Scanner, PendingCharacterAndReadPosition) {
  struct Case {
    std::string line;
    int cur;      // pending character after the first scan
    long offset;  // read_pos - start of line after the first scan
  };
  using namespace std::string_literals;
  // A non-zero pending character has already been read, so the position stands after it: "ab+"
  // gives '+' at offset 3. Zero means the token used up all it read, as in "1f+", and -1 that an
  // end mark was met. The position stays on the line's own mark ("ab" gives 2) but moves past one
  // inside the line, so the string cut by 0xFF gives 3.
  const Case cases[] = {
      {"ab+", '+', 3},
      {"ab", -1, 2},
      {"ab\0c"s, 0, 3},
      {"'AB'", 'B', 3},
      {"'A", -1, 2},
      {"\"abc", -1, 4},
      {"\"abc\"x", 0, 5},
      {"\"a\xFF" "bc", -1, 3},
      {"1f+", 0, 2},
      {"12+", '+', 3},
      {"0x", -1, 2},
      {"<=", 0, 2},
      {"<>", '>', 2},
      {"<<", 0, 2},
      {";x", 0, 1},
      {"$x", 0, 1},
      {"  x", -1, 3},
  };
  for (const Case& c : cases) {
    Line line(c.line);
    Scanner s;
    s.reset(nullptr, 0);
    s.set_line(line.begin(), line.end_mark());
    // The result is not checked, because some of these lines are meant to fail, such as 'AB' and
    // the unterminated string.
    s.scan();
    EXPECT_EQ(s.pending, c.cur) << quoted(c.line.data(), c.line.size());
    EXPECT_EQ(s.read_pos - line.begin(), c.offset) << quoted(c.line.data(), c.line.size());
  }
}

TEST(Scanner, ResetSetsTheState) {
  Scanner s;
  // The fields are made dirty first, so that the zeros below must come from reset and not from
  // construction.
  s.pending = 'x';
  s.length = 9;
  s.reset(kBaseRegisters, kBaseRegisterCount);
  EXPECT_EQ(s.keywords(), kBaseRegisters);
  EXPECT_EQ(s.keyword_count(), kBaseRegisterCount);
  EXPECT_EQ(s.pending, 0);
  EXPECT_EQ(s.length, 0);
}

// The end of line stays the answer until the scanner is given a new line,
// even when bytes that would scan as tokens follow the end mark.
TEST(Scanner, EndOfLineIsFinal) {
  const unsigned char buf[] = {'a', 'b', 0xFF, 'c', 'd', 0xFF};
  Scanner s;
  s.reset(nullptr, 0);
  s.set_line(buf, buf + 2);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_STREQ(s.token_text, "ab");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(s.scan(), 1);
    EXPECT_EQ(s.token, tok_eol);
    EXPECT_LE(s.read_pos, buf + 2);
  }
  // set_line must also clear the remembered end of line, or this scan would answer with it again
  // instead of "cd".
  s.set_line(buf + 3, buf + 5);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_ident);
  EXPECT_STREQ(s.token_text, "cd");
}

TEST(Scanner, EndMarkInsideTheLineEndsIt) {
  const unsigned char buf[] = {'a', ' ', 0xFF, 'b', 0xFF};
  Scanner s;
  s.reset(nullptr, 0);
  s.set_line(buf, buf + 4);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_ident);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_eol);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_eol);
  // The position rests just after the inner mark at index 2, and the second scan does not move it,
  // so the b at index 3 stays unread.
  EXPECT_EQ(s.read_pos, buf + 3);
}

TEST(Scanner, SetPosMovesWithinTheLine) {
  Line line("abc def");
  Scanner s;
  s.reset(nullptr, 0);
  s.set_line(line.begin(), line.end_mark());
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.pending, ' ');
  s.set_pos(line.begin() + 5);
  // The space after "abc" had already been read. set_pos has to discard it, because a held
  // character would otherwise be scanned ahead of the byte at the new position.
  EXPECT_EQ(s.pending, 0);
  ASSERT_EQ(s.scan(), 1);
  EXPECT_STREQ(s.token_text, "ef");
  s.set_pos(line.end_mark() + 10);  // beyond the line: held at its end
  EXPECT_EQ(s.read_pos, line.end_mark());
  ASSERT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_eol);
}

TEST(Scanner, NoLineYetScansAsEndOfLine) {
  // reset alone must leave the scanner usable: without set_line there is nothing to read, and the
  // scan succeeds with an end of line.
  Scanner s;
  s.reset(nullptr, 0);
  EXPECT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_eol);
}

TEST(Scanner, VeryLongLine) {
  std::string text;
  const int n = 50000;
  for (int i = 0; i < n; ++i) text += "r1, ";
  text += "\"" + std::string(100000, 's') + "\" ; end";
  Line line(text);
  Scanner s;
  s.reset(kBaseRegisters, kBaseRegisterCount);
  s.set_line(line.begin(), line.end_mark());
  int regs = 0, commas = 0;
  // Each "r1, " gives two tokens, hence 2 * n scans. With the string and the end of line that
  // makes 100002, more than the guard in scan_line allows, so the scanner is driven directly here.
  for (int i = 0; i < 2 * n; ++i) {
    ASSERT_EQ(s.scan(), 1);
    regs += s.token == 701;
    commas += s.token == ',';
  }
  EXPECT_EQ(regs, n);
  EXPECT_EQ(commas, n);
  // The string of 100000 characters fails for its length but is consumed up to its closing quote,
  // so the next scan meets the comment and reports the end of line.
  EXPECT_EQ(s.scan(), 0);
  EXPECT_EQ(s.token, tok_string);
  EXPECT_EQ(s.error, 3);
  EXPECT_EQ(s.length, 32767);  // the count saturates
  EXPECT_EQ(std::strlen(s.token_text), 256u);
  EXPECT_EQ(s.scan(), 1);
  EXPECT_EQ(s.token, tok_eol);
}

}  // namespace
}  // namespace vorn
