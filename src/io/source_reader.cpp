#include "io/source_reader.h"

#include <algorithm>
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
  base_ += len_;
  pos_ = 0;
  len_ = static_cast<size_t>(got);
  return true;
}

size_t SourceReader::take(size_t n, std::string& out) {
  size_t got = 0;
  while (got < n) {
    if (pos_ == len_ && !fill()) break;
    size_t k = std::min(n - got, len_ - pos_);
    out.append(buf_.data() + pos_, k);
    pos_ += k;
    got += k;
  }
  return got;
}

void SourceReader::take_line_rest(std::string& out) {
  for (;;) {
    if (pos_ == len_ && !fill()) return;
    const char* start = buf_.data() + pos_;
    const void* nl = std::memchr(start, '\n', len_ - pos_);
    size_t k = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) + 1 : len_ - pos_;
    out.append(start, k);
    pos_ += k;
    if (nl) return;
  }
}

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
  return any && line.size() > 1 ? 1 : 0;
}

}  // namespace vorn
