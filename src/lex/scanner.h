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
  void set_line(const unsigned char* begin, const unsigned char* end_mark) {
    line_begin_ = begin;
    read_pos = begin;
    line_end = end_mark;
    pending = 0;
    at_eol_ = false;
  }
  // Moves the read position within the current line (nothing pending).
  void set_pos(const unsigned char* p) {
    read_pos = p > line_end ? line_end : p;
    pending = 0;
  }
  // The table identifiers are looked up in from now on.
  void use_keywords(const Keyword* table, int count) {
    keywords_ = table;
    keyword_count_ = count;
    // A line's keyword and its operands are looked up in two tables in
    // turn: the indexes of the last two are kept.
    if (table == recent_[0].table && count == recent_[0].count) {
      keyword_index_ = recent_[0].index;
    } else if (table == recent_[1].table && count == recent_[1].count) {
      keyword_index_ = recent_[1].index;
    } else {
      keyword_index_ = table ? keyword_index(table, count) : nullptr;
      recent_[1] = recent_[0];
      recent_[0] = {table, count, keyword_index_};
    }
  }
  // Keyword table that identifiers are looked up in (null: none is), and
  // how many of its entries count.
  const Keyword* keywords() const { return keywords_; }
  int32_t keyword_count() const { return keyword_count_; }
  // Column (1 = the line's first byte) where the last token started.
  int token_column() const {
    return token_start_ && line_begin_ ? static_cast<int>(token_start_ - line_begin_) : 0;
  }

  // What a scan reads or leaves behind, to go back to: a parse that tried
  // the line one way can read it again from the same place, and leaves the
  // scanner as if it had never read it. The text of the last token is not
  // kept: every scan writes it, except that of a character constant, so a
  // parse that goes back must not have read past a first token that is a
  // character constant (last_was_char_constant()).
  struct Saved {
    const unsigned char* read_pos;
    const unsigned char* token_start;
    const Keyword* keyword_found;
    int32_t pending;
    int32_t value;
    uint16_t token;
    int16_t length;
    int16_t error;
    bool at_eol;
  };
  void save(Saved& s) const {
    s = {read_pos, token_start_, keyword_found, pending, value, token, length, error, at_eol_};
  }
  void restore(const Saved& s) {
    read_pos = s.read_pos;
    token_start_ = s.token_start;
    keyword_found = s.keyword_found;
    pending = s.pending;
    value = s.value;
    token = s.token;
    length = s.length;
    error = s.error;
    at_eol_ = s.at_eol;
  }
  // Whether the last token scanned was a character constant (which leaves
  // token_text as it was).
  // A number's first character is the byte before token_start_.
  bool last_was_char_constant() const { return token == tok_number && token_start_[-1] == '\''; }

  // Scans the next token: 1 on success, 0 on failure (error number in
  // `error`). After the end-of-line token has been returned for a line,
  // every further call returns it again without reading.
  int scan();

 private:
  // One routine per kind of token.
  void scan_space();
  uint64_t scan_identifier();
  void scan_operator();
  void scan_decimal();
  void scan_hex();
  void scan_binary();
  void scan_char();
  void scan_string();
  int read_char();  // reads the byte at read_pos into pending (never past line_end)
  void scan_digits(const unsigned char* digit, uint32_t base, uint32_t v);
  const Keyword* keywords_ = nullptr;
  int32_t keyword_count_ = 0;
  const KeywordIndex* keyword_index_ = nullptr;  // of the table (null: a binary search)
  struct RecentIndex {
    const Keyword* table = nullptr;
    int32_t count = -1;
    const KeywordIndex* index = nullptr;
  };
  RecentIndex recent_[2];
  const unsigned char* line_begin_ = nullptr;
  const unsigned char* token_start_ = nullptr;  // just past the first character of the last token
  bool at_eol_ = false;
};

}  // namespace vorn
