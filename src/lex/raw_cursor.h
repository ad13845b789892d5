// A cursor over a raw source line, with the scanner's rules for blanks,
// identifiers, strings and character constants. The expansion layer reads
// directive names, macro names, parameters and argument lists with it,
// before the line is scanned (or instead of scanning it), so that both see
// the same tokens where it matters: a string ends where the scanner ends it.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/source_reader.h"
#include "lex/charclass.h"

namespace vorn {

// How a string ended (see walk_string).
struct StringEnd {
  const unsigned char* next = nullptr;  // just past the string
  bool open = false;                    // the line ended inside it
  bool bad_escape = false;              // an escape pair other than \n, \0 and \" was met
  bool at_end_mark = false;             // it ended at the end of the line (the end mark stays to be read)
};

// Walks the text of a string from `p`, just past its opening quote, up to
// `end` (or an end mark before it), handing `put` each character of
// its value: a byte as written; "\n" a line feed; "\0" a zero byte; a
// backslash right before the closing quote, or at the end of the line, is
// itself (and ends the string); any other escape pair gives nothing.
template <class Put>
StringEnd walk_string(const unsigned char* p, const unsigned char* end, Put&& put) {
  StringEnd r;
  for (;;) {
    if (p >= end || *p == SourceReader::kEndMark) {
      r.open = true;
      r.at_end_mark = true;
      if (p < end) ++p;
      break;
    }
    const unsigned char b = *p++;
    if (b == '"') break;
    if (b != '\\') {
      put(static_cast<char>(b));
      continue;
    }
    if (p >= end || *p == SourceReader::kEndMark) {  // backslash at the end of the line
      if (p < end) ++p;
      put('\\');
      r.at_end_mark = true;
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
      r.bad_escape = true;
    }
  }
  r.next = p;
  return r;
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

class RawCursor {
 public:
  explicit RawCursor(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  size_t pos() const { return pos_; }
  std::string_view rest() const { return text_.substr(pos_); }
  void advance(size_t n = 1) { pos_ = pos_ + n < text_.size() ? pos_ + n : text_.size(); }

  // Past blanks and tabs.
  void skip_blanks() {
    while (!at_end() && is_blank(text_[pos_])) ++pos_;
  }
  // The identifier that starts here (a letter or "_", then letters, digits
  // and "_"), read; empty, and nothing read, when none starts here.
  std::string_view identifier() {
    const std::string_view name = identifier_at(rest());
    pos_ += name.size();
    return name;
  }
  // Nothing but blanks, carriage returns and a comment is left.
  bool rest_is_empty() const { return empty_field(rest()); }
  // At a quote: past the string or character constant it opens, as the
  // scanner reads it (a string or constant left open runs to the end).
  void skip_quoted();

  static std::string_view identifier_at(std::string_view s) {
    if (s.empty()) return {};
    const unsigned char first = static_cast<unsigned char>(s[0]);
    if (!kIdentifierChar[first] || (first >= '0' && first <= '9')) return {};
    size_t n = 1;
    while (n < s.size() && kIdentifierChar[static_cast<unsigned char>(s[n])]) ++n;
    return s.substr(0, n);
  }
  static bool empty_field(std::string_view s) {
    for (char c : s) {
      if (c == ';') return true;
      if (!is_blank(c) && c != '\r') return false;
    }
    return true;
  }
  static std::string_view without_blanks(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace vorn
