#include "lex/raw_cursor.h"

namespace vorn {

void RawCursor::skip_quoted() {
  const char quote = peek();
  ++pos_;
  const auto* begin = reinterpret_cast<const unsigned char*>(text_.data());
  if (quote == '"') {
    const StringEnd end = walk_string(begin + pos_, begin + text_.size(), [](char) {});
    pos_ = static_cast<size_t>(end.next - begin);
    return;
  }
  // A character constant: to its closing quote, a backslash taking the
  // character after it along.
  for (; pos_ < text_.size() && text_[pos_] != quote; ++pos_)
    if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
  if (pos_ < text_.size()) ++pos_;
}

}  // namespace vorn
