// The token scanner. Bytes are handled as signed characters: the end mark
// 0xFF is -1, and a pending character of 0 means "read a fresh byte", so a
// zero byte that ends a token is dropped rather than held.
//
// Reads never go past `lend`: at `lend` a read yields the end mark without
// looking at the byte or moving `lbrp`. The inner loops work on local
// pointers, because every store into la_ibuf could otherwise force the
// compiler to reload the scanner's members.
#include "lex/scanner.h"

#include <cstdint>

#include "lex/charclass.h"

namespace vorn {
namespace {

constexpr int kEndMark = -1;

// Token classes of src_td.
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

inline int Scanner::readc() {
  int c = kEndMark;
  if (lbrp < lend) c = static_cast<signed char>(*lbrp++);
  lapp->cur = c;
  return c;
}

void Scanner::init(const keyentry* kwtab, int kwn) {
  lapp = &srclap;
  srclap.idtab = ident_char;
  srclap.optab = two_char;
  srclap.kwtab = kwtab;
  srclap.kwn = kwn;
  srclap.cur = 0;
  srclap.len = 0;
}

void Scanner::set_line(const unsigned char* begin, const unsigned char* end_mark) {
  lbrp = begin;
  lend = end_mark;
  lapp->cur = 0;
  eol_ = false;
}

void Scanner::set_pos(const unsigned char* p) {
  lbrp = p > lend ? lend : p;
  lapp->cur = 0;
}

int Scanner::srclex() {
  lexstate& ls = *lapp;
  ls.err = 0;
  if (eol_) {
    ls.tok = tok_eol;
    la_ibuf[0] = '\0';
    return 1;
  }
  for (;;) {
    if (ls.cur == 0) readc();
    const int c = ls.cur;
    switch (src_td[static_cast<unsigned char>(c)]) {
      case cls_space:
        la_space();
        continue;
      case cls_single:
        ls.tok = static_cast<uint16_t>(c);
        la_ibuf[0] = static_cast<char>(c);
        la_ibuf[1] = '\0';
        ls.cur = 0;
        return 1;
      case cls_angle:
        la_f2c();
        return 1;
      case cls_ident:
        la_getid();
        if (ls.kwtab != nullptr) {
          const int kw = findkey(ls.kwtab, la_ibuf, ls.kwn, &lkwp);
          if (kw != 0) ls.tok = static_cast<uint16_t>(kw);
        }
        return ls.err == 0;
      case cls_number:
        if (c == '0' && lbrp < lend && *lbrp == 'x') {
          ++lbrp;
          la_hexnum();
        } else if (c == '0' && lbrp < lend && *lbrp == 'b') {
          ++lbrp;
          la_binum();
        } else {
          la_decnum();
        }
        // Digits directly followed by a lower-case f or b refer to a
        // numeric local label. After hexadecimal digits this cannot happen:
        // both letters are hexadecimal digits themselves.
        if (ls.cur == 'f') {
          ls.tok = tok_lfwd;
          ls.cur = 0;
        } else if (ls.cur == 'b') {
          ls.tok = tok_lbwd;
          ls.cur = 0;
        } else {
          ls.tok = tok_number;
        }
        return 1;
      case cls_string:
        la_gstr();
        return ls.err == 0;
      case cls_char:
        la_ccon();
        return ls.err == 0;
      case cls_comment:
      case cls_eol:
        ls.tok = tok_eol;
        la_ibuf[0] = '\0';
        ls.cur = 0;
        eol_ = true;
        return 1;
      default:  // cls_illegal; no byte has any other class
        ls.tok = tok_none;
        la_ibuf[0] = static_cast<char>(c);
        la_ibuf[1] = '\0';
        ls.cur = 0;
        return 0;
    }
  }
}

// Skips blanks and tabs after the white-space character in cur; the first
// other byte becomes the pending character (carriage returns and line feeds
// come back here through their class).
void Scanner::la_space() {
  const unsigned char* p = lbrp;
  const unsigned char* const e = lend;
  while (p < e && (*p == ' ' || *p == '\t')) ++p;
  lbrp = p;
  readc();
}

// "<" or ">" in cur, alone or doubled.
void Scanner::la_f2c() {
  lexstate& ls = *lapp;
  const char first = static_cast<char>(ls.cur);
  la_ibuf[0] = first;
  const int second = readc();
  for (const keyentry* op = ls.optab; op->token != 0; ++op) {
    if (op->name[0] == first && op->name[1] != '\0' && op->name[1] == second && op->name[2] == '\0') {
      ls.tok = static_cast<uint16_t>(op->token);
      la_ibuf[1] = static_cast<char>(second);
      la_ibuf[2] = '\0';
      ls.cur = 0;
      return;
    }
  }
  ls.tok = static_cast<uint16_t>(static_cast<unsigned char>(first));
  la_ibuf[1] = '\0';
}

// The identifier starting with cur. All of it is consumed; la_ibuf keeps the
// first kTextMax characters and len counts them all.
void Scanner::la_getid() {
  lexstate& ls = *lapp;
  const unsigned char* const idtab = ls.idtab;
  const unsigned char* p = lbrp;
  const unsigned char* const e = lend;
  char* const out = la_ibuf;
  out[0] = static_cast<char>(ls.cur);
  long n = 1;
  while (p < e && idtab[*p]) {
    if (n < kTextMax) out[n] = static_cast<char>(*p);
    ++n;
    ++p;
  }
  out[n < kTextMax ? n : kTextMax] = '\0';
  lbrp = p;
  readc();
  ls.tok = tok_ident;
  ls.len = clamp_len(n);
  if (n > kIdentMax) ls.err = 4;
}

// Reads the digits of a number from lbrp on: a byte whose entry in `digit`
// is below `base` is a digit (the tables mark other bytes with 40); the value
// wraps at 32 bits. la_ibuf already holds the text's first character.
void Scanner::scan_digits(const unsigned char* digit, uint32_t base, uint32_t v) {
  const unsigned char* p = lbrp;
  const unsigned char* const e = lend;
  char* const out = la_ibuf;
  long n = 1;
  unsigned char d;
  while (p < e && (d = digit[*p]) < base) {
    v = v * base + d;
    if (n < kTextMax) out[n] = static_cast<char>(*p);
    ++n;
    ++p;
  }
  out[n < kTextMax ? n : kTextMax] = '\0';
  lbrp = p;
  readc();
  lapp->val = static_cast<int32_t>(v);
}

// A decimal number starting with the pending digit; a leading zero does not
// change the base.
void Scanner::la_decnum() {
  la_ibuf[0] = static_cast<char>(lapp->cur);
  scan_digits(decnum_char, 10, static_cast<uint32_t>(lapp->cur - '0'));
}

// Hexadecimal digits after "0x"; the text is "0" and the digits.
void Scanner::la_hexnum() {
  la_ibuf[0] = '0';
  scan_digits(hexnum_char, 16, 0);
}

// Binary digits after "0b"; the text is "0" and the digits.
void Scanner::la_binum() {
  la_ibuf[0] = '0';
  scan_digits(decnum_char, 2, 0);
}

// A character constant after its opening quote in cur. la_ibuf is left as
// it is. When the line ends before the character or the escape letter, val
// is 0 and the end mark stays pending.
void Scanner::la_ccon() {
  lexstate& ls = *lapp;
  ls.tok = tok_number;
  int c = readc();
  if (c == '\\') {
    c = readc();
    if (c != kEndMark) {
      int i = 0;
      while (i < static_cast<int>(sizeof escap_letters) && escap_letters[i] != c) ++i;
      c = escap[i];
    }
  }
  if (c == kEndMark) {
    ls.val = 0;
    ls.err = 6;
    return;
  }
  ls.val = c;
  if (readc() == '\'') {
    ls.cur = 0;
  } else {
    ls.err = 6;  // the unexpected byte stays pending
  }
}

// A string after its opening quote in cur. An escape pair counts as one
// character; an illegal escape pair adds nothing to the text or the count.
void Scanner::la_gstr() {
  lexstate& ls = *lapp;
  ls.tok = tok_string;
  const unsigned char* p = lbrp;
  const unsigned char* const e = lend;
  char* const out = la_ibuf;
  long n = 0;
  bool open = false;      // the line ended inside the string
  bool bad_escape = false;
  int pending = 0;
  auto put = [&](char ch) {
    if (n < kTextMax) out[n] = ch;
    ++n;
  };
  for (;;) {
    if (p >= e) {
      open = true;
      pending = kEndMark;
      break;
    }
    const unsigned char b = *p++;
    if (b == '"') break;
    if (b == 0xFF) {
      open = true;
      pending = kEndMark;
      break;
    }
    if (b != '\\') {
      put(static_cast<char>(b));
      continue;
    }
    if (p >= e || *p == 0xFF) {  // backslash at the end of the line
      if (p < e) ++p;
      put('\\');
      pending = kEndMark;
      break;
    }
    const unsigned char x = *p++;
    if (x == 'n') {
      put('\n');
    } else if (x == '0') {
      put('\0');
    } else if (x == '"') {  // backslash before the closing quote
      put('\\');
      break;
    } else {
      bad_escape = true;
    }
  }
  out[n < kTextMax ? n : kTextMax] = '\0';
  lbrp = p;
  ls.cur = pending;
  ls.len = clamp_len(n);
  if (n > kStringMax)
    ls.err = 3;
  else if (open)
    ls.err = 2;
  else if (bad_escape)
    ls.err = 7;
}

}  // namespace vorn
