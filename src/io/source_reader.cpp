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
  hash_bytes(reinterpret_cast<const unsigned char*>(buf_.data()), len_);
  return true;
}

// The stream's bytes as little-endian words of eight, each mixed in by a
// multiplication; the words are counted from the start of the stream, so
// the hash does not depend on how the reads cut it.
void SourceReader::hash_bytes(const unsigned char* p, size_t n) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15u;
  uint64_t h = hash_;
  while (n > 0 && partial_bytes_ != 0) {
    partial_ |= uint64_t{*p++} << (8 * partial_bytes_);
    --n;
    if (++partial_bytes_ == 8) {
      h = (h ^ partial_) * kMul;
      h ^= h >> 29;
      partial_ = 0;
      partial_bytes_ = 0;
    }
  }
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  for (; n > 0; --n) partial_ |= uint64_t{*p++} << (8 * partial_bytes_++);
  hash_ = h;
}

Fingerprint SourceReader::fingerprint() const {
  if (whole_print_) return *whole_print_;
  // The last, partial word counts with the number of its bytes.
  const uint64_t h = (hash_ ^ partial_ ^ (uint64_t{partial_bytes_} << 56)) * 0x9E3779B97F4A7C15u;
  return Fingerprint{base_ + len_, h, modified_};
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
  modified_ = stream_->modified();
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
      // A carriage return before the line feed is part of the line's end.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line.push_back(kEndMark);
      return 1;
    }
    pos_ = len_;
  }
  line.push_back(kEndMark);
  return any && line.size() > 1 ? 1 : 0;
}

}  // namespace vorn
