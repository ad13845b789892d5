// The token scanner: cuts one source line into tokens, one per scan() call.
//
// All of the scanner's state lives in this object: the line it reads, the
// keyword table identifiers are looked up in, the pending character and the
// code, value and text of the last token.
#pragma once

#include <cstdint>

#include "lex/keywords.h"
#include "lex/tokens.h"

namespace vorn {

class Scanner {
 public:
  static constexpr int kTextMax = 256;   // token_text keeps at most this many characters
  static constexpr int kIdentMax = 81;
  static constexpr int kStringMax = 255;

  // Keyword table that identifiers are looked up in (null: none is), and
  // how many of its entries count.
  const Keyword* keywords = nullptr;
  int32_t keyword_count = 0;
  // Character read from the line but not yet part of a token (a signed
  // byte: the end mark is negative); 0 means the next scan reads a fresh byte.
  int32_t pending = 0;
  uint16_t token = 0;    // code of the last token
  int32_t value = 0;     // value of the last number or character constant
  int16_t length = 0;    // length of the last identifier or string
  // The message of the last scan that failed (a lexical error, msg_...);
  // kNoError after one that succeeded.
  static constexpr int16_t kNoError = -1;
  int16_t error = kNoError;
  // The text of the last token, zero-terminated.
  char token_text[kTextMax + 1] = {};
  // The keyword entry the last successful lookup found; not cleared by a
  // failed one.
  const Keyword* keyword_found = nullptr;
  // Read position in the line; the line ends at `line_end`, which holds the
  // end mark (SourceReader::kEndMark). The scanner never reads past `line_end`.
  const unsigned char* read_pos = nullptr;
  const unsigned char* line_end = nullptr;

  // Start-of-pass setup: the keyword table given, nothing pending.
  void reset(const Keyword* table, int count);
  // Points the scanner at a line: [begin, end_mark], *end_mark the end mark.
  // Clears the pending character and the end-of-line latch.
  void set_line(const unsigned char* begin, const unsigned char* end_mark);
  // Moves the read position within the current line (nothing pending).
  void set_pos(const unsigned char* p);
  // The table identifiers are looked up in from now on.
  void use_keywords(const Keyword* table, int count) {
    keywords = table;
    keyword_count = count;
  }
  // Column (1 = the line's first byte) where the last token started.
  int token_column() const {
    return token_start_ && line_begin_ ? static_cast<int>(token_start_ - line_begin_) : 0;
  }

  // Scans the next token: 1 on success, 0 on failure (error number in
  // `error`). After the end-of-line token has been returned for a line,
  // every further call returns it again without reading.
  int scan();

 private:
  // One routine per kind of token.
  void scan_space();
  void scan_identifier();
  void scan_operator();
  void scan_decimal();
  void scan_hex();
  void scan_binary();
  void scan_char();
  void scan_string();
  int read_char();  // reads the byte at read_pos into pending (never past line_end)
  void scan_digits(const unsigned char* digit, uint32_t base, uint32_t v);
  const unsigned char* line_begin_ = nullptr;
  const unsigned char* token_start_ = nullptr;  // just past the first character of the last token
  bool at_eol_ = false;
};

}  // namespace vorn
