/*
 * Hands out lines from a buffer that fill() reloads, joining the pieces of a line that crosses a
 * reload; end and error both set eof_, which stops further reads.
 */
#include "driver/source.h"

#include <cstring>

namespace vorn {

bool SourceReader::fill() {
  if (eof_) return false;
  long got = stream_->read(buf_.data(), buf_.size());
  if (got < 0) {
    error_ = true;
    eof_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  pos_ = 0;
  len_ = static_cast<size_t>(got);
  return true;
}

// Must come before readline(): a later refill would overwrite bytes not yet handed out.
bool SourceReader::prime() {
  fill();
  return !error_;
}

int SourceReader::readline(std::vector<unsigned char>& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ == len_ && !fill()) break;
    const char* start = buf_.data() + pos_;
    size_t avail = len_ - pos_;
    const void* nl = std::memchr(start, '\n', avail);
    size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : avail;
    const auto* bytes = reinterpret_cast<const unsigned char*>(start);
    line.insert(line.end(), bytes, bytes + take);  // same element type: one block copy
    any = true;
    if (nl) {
      pos_ += take + 1;
      line.push_back(kEndMark);
      return 1;
    }
    pos_ = len_;
  }
  line.push_back(kEndMark);
  // A final "ab" without line feed has size 3 and gives 1; the bare mark gives 0.
  return any && line.size() > 1 ? 1 : 0;
}

}  // namespace vorn
