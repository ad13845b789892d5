// The token scanner: cuts one source line into tokens, one per srclex() call.
#pragma once

#include <cstdint>

#include "lex/keywords.h"
#include "lex/tokens.h"

namespace vorn {

// The lexer state record shared by the scanner and its callers.
struct lexstate {
  const unsigned char* idtab = nullptr;  // always ident_char
  const keyentry* kwtab = nullptr;       // keyword table to search, or null
  const keyentry* optab = nullptr;       // always two_char
  int32_t val = 0;                       // value of the last number / char constant
  int32_t kwn = 0;                       // entries in kwtab
  int32_t cur = 0;                       // pending character (sign-extended), 0 = none
  uint16_t tok = 0;                      // code of the last token
  int16_t len = 0;                       // length of the last identifier or string
  int16_t err = 0;                       // lexical error number of the last scan
};

class Scanner {
 public:
  static constexpr int kTextMax = 256;   // la_ibuf keeps at most this many characters
  static constexpr int kIdentMax = 81;
  static constexpr int kStringMax = 255;

  lexstate srclap;
  lexstate* lapp = &srclap;
  // Read position in the line; the line ends at `lend`, which holds the end
  // mark 0xFF. The scanner never reads past `lend`.
  const unsigned char* lbrp = nullptr;
  const unsigned char* lend = nullptr;
  char la_ibuf[kTextMax + 1] = {};
  const keyentry* lkwp = nullptr;

  // Start-of-pass setup: idtab, optab, kwtab/kwn as given, cur and len 0.
  void init(const keyentry* kwtab, int kwn);
  // Points the scanner at a line: [begin, end_mark], *end_mark == 0xFF.
  // Sets cur to 0 and clears the end-of-line latch.
  void set_line(const unsigned char* begin, const unsigned char* end_mark);
  // Moves the read position within the current line (cur set to 0).
  void set_pos(const unsigned char* p);

  // Scans the next token: 1 on success, 0 on failure (error number in err).
  // After the end-of-line token has been returned for a line, every further
  // call returns it again without reading.
  int srclex();

  // The scanner's parts, one per kind of token.
  void la_space();
  void la_getid();
  void la_f2c();
  void la_decnum();
  void la_hexnum();
  void la_binum();
  void la_ccon();
  void la_gstr();

 private:
  int readc();  // reads the byte at lbrp into cur (never past lend)
  void scan_digits(const unsigned char* digit, uint32_t base, uint32_t v);
  bool eol_ = false;
};

}  // namespace vorn
