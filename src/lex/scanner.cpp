// The token scanner. Bytes are handled as signed characters: the end mark
// (SourceReader::kEndMark) is pending as kPendingEndMark, and a pending
// character of 0 means "read a fresh byte", so a zero byte that ends a token
// is dropped rather than held.
//
// Reads never go past `line_end`: at `line_end` a read yields the end mark without
// looking at the byte or moving `read_pos`. The inner loops work on local
// pointers, because every store into token_text could otherwise force the
// compiler to reload the scanner's members.
#include "lex/scanner.h"

#include <cstdint>
#include <cstring>

#include "diag/messages.h"
#include "io/source_reader.h"
#include "lex/charclass.h"
#include "lex/raw_cursor.h"

namespace vorn {
namespace {

// The end mark as a pending character (a signed byte).
constexpr int kPendingEndMark = static_cast<signed char>(SourceReader::kEndMark);

// Token classes of kTokenClass.
enum : unsigned char {
  cls_illegal = 0,
  cls_single = 1,
  cls_angle = 2,
  cls_ident = 3,
  cls_number = 4,
  cls_string = 5,
  cls_space = 6,
  cls_char = 7,
  cls_comment = 9,
  cls_eol = 12,
};

inline int16_t clamp_len(long n) { return n > INT16_MAX ? INT16_MAX : static_cast<int16_t>(n); }

}  // namespace

inline int Scanner::read_char() {
  int c = kPendingEndMark;
  if (read_pos < line_end) c = static_cast<signed char>(*read_pos++);
  pending = c;
  return c;
}

void Scanner::reset(const Keyword* table, int count) {
  use_keywords(table, count);
  pending = 0;
  length = 0;
}

int Scanner::scan() {
  error = kNoError;
  if (at_eol_) {
    token = tok_eol;
    token_text[0] = '\0';
    return 1;
  }
  for (;;) {
    if (pending == 0) read_char();
    token_start_ = read_pos;  // just past the pending character
    const int c = pending;
    switch (kTokenClass[static_cast<unsigned char>(c)]) {
      case cls_space:
        scan_space();
        continue;
      case cls_single:
        token = static_cast<uint16_t>(c);
        token_text[0] = static_cast<char>(c);
        token_text[1] = '\0';
        pending = 0;
        return 1;
      case cls_angle:
        scan_operator();
        return 1;
      case cls_ident:
        if (keywords_ != nullptr) {
          const uint64_t key = scan_identifier();
          const int kw = keyword_index_ ? keyword_index_->find(keywords_, key, &keyword_found)
                                        : find_keyword_key(keywords_, keyword_count_, key, &keyword_found);
          if (kw != 0) token = static_cast<uint16_t>(kw);
        } else {
          scan_identifier();
        }
        return error == kNoError;
      case cls_number:
        if (c == '0' && read_pos < line_end && *read_pos == 'x') {
          ++read_pos;
          scan_hex();
        } else if (c == '0' && read_pos < line_end && *read_pos == 'b') {
          ++read_pos;
          scan_binary();
        } else {
          scan_decimal();
        }
        // Digits directly followed by a lower-case f or b refer to a
        // numeric local label. After hexadecimal digits this cannot happen:
        // both letters are hexadecimal digits themselves.
        if (pending == 'f') {
          token = tok_lfwd;
          pending = 0;
        } else if (pending == 'b') {
          token = tok_lbwd;
          pending = 0;
        } else {
          token = tok_number;
        }
        return 1;
      case cls_string:
        scan_string();
        return error == kNoError;
      case cls_char:
        scan_char();
        return error == kNoError;
      case cls_comment:
      case cls_eol:
        token = tok_eol;
        token_text[0] = '\0';
        pending = 0;
        at_eol_ = true;
        return 1;
      default:  // cls_illegal; no byte has any other class
        token = tok_none;
        error = msg_illegal_character;
        token_text[0] = static_cast<char>(c);
        token_text[1] = '\0';
        pending = 0;
        return 0;
    }
  }
}

// Skips blanks and tabs after the pending white-space character; the first
// other byte becomes the pending character (carriage returns and line feeds
// come back here through their class).
void Scanner::scan_space() {
  const unsigned char* p = read_pos;
  const unsigned char* const e = line_end;
  while (p < e && (*p == ' ' || *p == '\t')) ++p;
  read_pos = p;
  read_char();
}

// An operator character pending, alone or the first of a two-character
// operator ("<<", "<=", "==", "&&", ...).
void Scanner::scan_operator() {
  const char first = static_cast<char>(pending);
  token_text[0] = first;
  const int second = read_char();
  for (const Keyword* op = kTwoCharOperators; op->token != 0; ++op) {
    if (op->name[0] == first && op->name[1] != '\0' && op->name[1] == second && op->name[2] == '\0') {
      token = static_cast<uint16_t>(op->token);
      token_text[1] = static_cast<char>(second);
      token_text[2] = '\0';
      pending = 0;
      return;
    }
  }
  token = static_cast<uint16_t>(static_cast<unsigned char>(first));
  token_text[1] = '\0';
}

// The identifier starting with the pending character. All of it is
// consumed; token_text keeps the first kTextMax characters and `length`
// counts them all. Returns its keyword key, folded to lower case (0 when it
// cannot be a keyword).
uint64_t Scanner::scan_identifier() {
  const unsigned char* p = read_pos;
  const unsigned char* const e = line_end;
  const unsigned char first = static_cast<unsigned char>(pending);
  // Identifiers of one and two characters (registers, mostly) take the
  // short way; what they leave is what the general way below leaves.
  if (!(p < e && kIdentifierChar[*p])) {
    token_text[0] = static_cast<char>(first);
    token_text[1] = '\0';
    read_char();
    token = tok_ident;
    length = 1;
    return uint64_t{kKeywordFold[first & 127]} << 56;
  }
  if (!(p + 1 < e && kIdentifierChar[p[1]])) {
    token_text[0] = static_cast<char>(first);
    token_text[1] = static_cast<char>(*p);
    token_text[2] = '\0';
    read_pos = p + 1;
    read_char();
    token = tok_ident;
    length = 2;
    return uint64_t{kKeywordFold[first & 127]} << 56 | uint64_t{kKeywordFold[*p & 127]} << 48;
  }
  while (p < e && kIdentifierChar[*p]) ++p;
  const long n = 1 + (p - read_pos);
  char* const out = token_text;
  out[0] = static_cast<char>(pending);
  const long kept = n < kTextMax ? n : kTextMax;
  // The line may be read up to its end mark at line_end: a short
  // identifier is copied sixteen bytes at once where that many are there.
  if (n <= 16 && e - read_pos >= 15) {
    std::memcpy(out + 1, read_pos, 15);
  } else {
    std::memcpy(out + 1, read_pos, static_cast<size_t>(kept - 1));
  }
  out[kept] = '\0';
  read_pos = p;
  read_char();
  token = tok_ident;
  length = clamp_len(n);
  if (n > kIdentMax) error = msg_identifier_too_long;
  if (n > 8) return 0;
  // The keyword key: the first n bytes, upper-case letters folded to lower
  // case, the first byte most significant. Identifier characters are
  // letters, digits and "_", all below 0x80, so no byte's sum carries into
  // the next one.
  uint64_t x;
  std::memcpy(&x, out, 8);
  if (n < 8) x &= (uint64_t{1} << (8 * n)) - 1;
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t upper = (x + 0x3F * kOnes) & ~(x + 0x25 * kOnes) & (0x80 * kOnes);  // 'A' <= byte <= 'Z'
  x |= upper >> 2;
  return __builtin_bswap64(x);
}

// Reads the digits of a number from read_pos on: a byte whose entry in `digit`
// is below `base` is a digit (the tables mark other bytes with 40); the value
// wraps at 32 bits. token_text already holds the text's first character.
void Scanner::scan_digits(const unsigned char* digit, uint32_t base, uint32_t v) {
  const unsigned char* p = read_pos;
  const unsigned char* const e = line_end;
  char* const out = token_text;
  long n = 1;
  unsigned char d;
  while (p < e && (d = digit[*p]) < base) {
    v = v * base + d;
    if (n < kTextMax) out[n] = static_cast<char>(*p);
    ++n;
    ++p;
  }
  out[n < kTextMax ? n : kTextMax] = '\0';
  read_pos = p;
  read_char();
  value = static_cast<int32_t>(v);
}

// A decimal number starting with the pending digit; a leading zero does not
// change the base.
void Scanner::scan_decimal() {
  token_text[0] = static_cast<char>(pending);
  scan_digits(kDecimalDigit, 10, static_cast<uint32_t>(pending - '0'));
}

// Hexadecimal digits after "0x"; the text is "0" and the digits.
void Scanner::scan_hex() {
  token_text[0] = '0';
  scan_digits(kHexDigit, 16, 0);
}

// Binary digits after "0b"; the text is "0" and the digits.
void Scanner::scan_binary() {
  token_text[0] = '0';
  scan_digits(kDecimalDigit, 2, 0);
}

// A character constant after its opening quote (pending). token_text is
// left as it is. When the line ends before the character or the escape
// letter, `value` is 0 and the end mark stays pending.
void Scanner::scan_char() {
  token = tok_number;
  int c = read_char();
  if (c == '\\') {
    c = read_char();
    if (c != kPendingEndMark) {
      int i = 0;
      while (i < static_cast<int>(sizeof kEscapeLetters) && kEscapeLetters[i] != c) ++i;
      c = kEscapeValues[i];
    }
  }
  if (c == kPendingEndMark) {
    value = 0;
    error = msg_character_constant;
    return;
  }
  value = c;
  if (read_char() == '\'') {
    pending = 0;
  } else {
    error = msg_character_constant;  // the unexpected byte stays pending
  }
}

// A string after its opening quote (pending). An escape pair counts as one
// character; an illegal escape pair adds nothing to the text or the count.
void Scanner::scan_string() {
  token = tok_string;
  char* const out = token_text;
  long n = 0;
  const StringEnd end = walk_string(read_pos, line_end, [&](char ch) {
    if (n < kTextMax) out[n] = ch;
    ++n;
  });
  const unsigned char* const p = end.next;
  const bool open = end.open;
  const bool bad_escape = end.bad_escape;
  const int after = end.at_end_mark ? kPendingEndMark : 0;  // what stays pending once the string is scanned
  out[n < kTextMax ? n : kTextMax] = '\0';
  read_pos = p;
  pending = after;
  length = clamp_len(n);
  if (n > kStringMax)
    error = msg_string_too_long;
  else if (open)
    error = msg_string_open;
  else if (bad_escape)
    error = msg_string_escape;
}

}  // namespace vorn
