#include "io/source_reader.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vorn {

SourceReader::~SourceReader() {
  if (behind_thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(behind_m_);
      behind_stop_ = true;
    }
    behind_thread_.join();
  }
}

void SourceReader::resize(size_t room) {
  // Not zeroed: only bytes read are ever looked at.
  std::unique_ptr<char[]> grown(new char[room + kPad]);
  if (buf_) std::memcpy(grown.get(), buf_, std::min(room, room_));
  storage_ = std::move(grown);
  buf_ = storage_.get();
  room_ = room;
}

size_t SourceReader::read_into(size_t at) {
  if (eof_) return 0;
  long got = stream_->read(buf_ + at, room_ - at);
  if (got < 0) {
    error_ = true;
    eof_ = true;
    return 0;
  }
  if (got == 0) {
    eof_ = true;
    return 0;
  }
  hash_bytes(reinterpret_cast<const unsigned char*>(buf_) + at, static_cast<size_t>(got));
  return static_cast<size_t>(got);
}

bool SourceReader::fill() {
  if (eof_) return false;
  if (behind_) return wait_behind();  // the buffer holds the whole file: nothing is dropped
  const size_t got = read_into(0);
  if (got == 0) return false;
  base_ += len_;
  pos_ = 0;
  len_ = got;
  return true;
}

void SourceReader::keep_unread() {
  if (pos_ == 0) return;
  std::memmove(buf_, buf_ + pos_, len_ - pos_);
  base_ += pos_;
  len_ -= pos_;
  pos_ = 0;
}

void SourceReader::make_room_for_rest(uint64_t size) {
  // The unread bytes, the rest of the file, and one more byte: it shows
  // the file's end (or that it has grown) without a second buffer.
  const size_t want = len_ - pos_ + static_cast<size_t>(size - (base_ + len_)) + 1;
  keep_unread();
  if (want > room_) resize(want);
}

bool SourceReader::fill_keeping(size_t& scan) {
  if (eof_) return false;
  if (behind_) return wait_behind();
  scan -= pos_;
  keep_unread();
  if (len_ == room_) resize(2 * room_);  // one line fills the buffer
  const size_t got = read_into(len_);
  len_ += got;
  return got > 0;
}

bool SourceReader::read_all() {
  const int64_t size = stream_->size();
  if (!eof_ && size > 0 && static_cast<uint64_t>(size) > base_ + pos_) {
    make_room_for_rest(static_cast<uint64_t>(size));
  }
  size_t scan = 0;
  while (fill_keeping(scan)) {
  }
  return !error_;
}

void SourceReader::read_behind() {
  const int64_t size = stream_->size();
  if (eof_ || size <= 0 || static_cast<uint64_t>(size) <= base_ + len_) {
    read_all();
    return;
  }
  make_room_for_rest(static_cast<uint64_t>(size));
  behind_len_ = len_;
  behind_ = true;
  try {
    behind_thread_ = std::thread([this] { behind(); });
  } catch (const std::system_error&) {
    behind_ = false;  // no thread to be had: read here
    read_all();
  }
}

// The reading thread: chunk after chunk into the buffer, each hashed before
// it is handed over. Only this thread touches the stream and the hash until
// it has ended; the bytes it hands over are not written again.
void SourceReader::behind() {
  constexpr size_t kChunk = size_t{1} << 20;
  size_t filled = behind_len_;  // set before the thread started
  bool error = false, full = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(behind_m_);
      if (behind_stop_) break;
    }
    if (filled == room_) {
      full = true;
      break;
    }
    const long got = stream_->read(buf_ + filled, std::min(kChunk, room_ - filled));
    if (got < 0) error = true;
    if (got <= 0) break;
    hash_bytes(reinterpret_cast<const unsigned char*>(buf_) + filled, static_cast<size_t>(got));
    filled += static_cast<size_t>(got);
    {
      std::lock_guard<std::mutex> lock(behind_m_);
      behind_len_ = filled;
    }
    behind_cv_.notify_one();
  }
  {
    std::lock_guard<std::mutex> lock(behind_m_);
    behind_len_ = filled;
    behind_ended_ = true;
    behind_error_ = error;
    behind_full_ = full;
  }
  behind_cv_.notify_one();
}

bool SourceReader::wait_behind() {
  std::unique_lock<std::mutex> lock(behind_m_);
  behind_cv_.wait(lock, [this] { return behind_len_ > len_ || behind_ended_; });
  if (behind_len_ > len_) {
    len_ = behind_len_;
    return true;
  }
  // The end: what the thread found there is this reader's now.
  behind_ = false;
  eof_ = true;
  error_ = behind_error_;
  cut_short_ = behind_full_;
  return false;
}

namespace {

constexpr uint64_t kMul = 0x9E3779B97F4A7C15u;

inline uint64_t mix(uint64_t h, uint64_t w) {
  h = (h ^ w) * kMul;
  return h ^ (h >> 29);
}

}  // namespace

// The stream's bytes as little-endian words of eight, each mixed into its
// lane by a multiplication; the words are counted from the start of the
// stream, so the hash does not depend on how the reads cut it.
void SourceReader::hash_bytes(const unsigned char* p, size_t n) {
  while (n > 0 && partial_bytes_ != 0) {
    partial_ |= uint64_t{*p++} << (8 * partial_bytes_);
    --n;
    if (++partial_bytes_ == 8) {
      lanes_[words_ % 4] = mix(lanes_[words_ % 4], partial_);
      ++words_;
      partial_ = 0;
      partial_bytes_ = 0;
    }
  }
  for (; n >= 8 && words_ % 4 != 0; n -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    lanes_[words_ % 4] = mix(lanes_[words_ % 4], w);
    ++words_;
  }
  uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  for (; n >= 32; n -= 32, p += 32) {
    uint64_t w[4];
    std::memcpy(w, p, 32);
    a = mix(a, w[0]);
    b = mix(b, w[1]);
    c = mix(c, w[2]);
    d = mix(d, w[3]);
    words_ += 4;
  }
  lanes_[0] = a;
  lanes_[1] = b;
  lanes_[2] = c;
  lanes_[3] = d;
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    lanes_[words_ % 4] = mix(lanes_[words_ % 4], w);
    ++words_;
  }
  for (; n > 0; --n) partial_ |= uint64_t{*p++} << (8 * partial_bytes_++);
}

Fingerprint SourceReader::fingerprint() const {
  if (whole_print_) return *whole_print_;
  // The lanes one after the other, then the last, partial word with the
  // number of its bytes.
  uint64_t h = lanes_[0];
  for (int i = 1; i < 4; ++i) h = mix(h, lanes_[i]);
  h = (h ^ partial_ ^ (uint64_t{partial_bytes_} << 56)) * kMul;
  return Fingerprint{base_ + len_, h, modified_};
}

size_t SourceReader::take(size_t n, std::string& out) {
  size_t got = 0;
  while (got < n) {
    if (pos_ == len_ && !fill()) break;
    size_t k = std::min(n - got, len_ - pos_);
    out.append(buf_ + pos_, k);
    pos_ += k;
    got += k;
  }
  return got;
}

void SourceReader::take_line_rest(std::string& out) {
  for (;;) {
    if (pos_ == len_ && !fill()) return;
    const char* start = buf_ + pos_;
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

namespace {

// The first line feed in [p, end), or end; `mark` is set to the first 0xFF
// byte before it, if there is one and `mark` is still null. Nothing past
// `end` is read (a thread reading behind may be writing there).
inline const char* line_end(const char* p, const char* end, const char*& mark) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i ff = _mm_set1_epi8(static_cast<char>(SourceReader::kEndMark));
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, feed), _mm_cmpeq_epi8(v, ff))));
    while (bits != 0) {
      const char* at = p + __builtin_ctz(bits);
      if (*at == '\n') return at;
      if (!mark) mark = at;
      bits &= bits - 1;
    }
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n') return p;
    if (static_cast<unsigned char>(*p) == SourceReader::kEndMark && !mark) mark = p;
  }
  return end;
}

}  // namespace

int SourceReader::next_line(const unsigned char*& text, size_t& length) {
  size_t scan = pos_;  // the bytes before it hold no line feed
  const char* mark = nullptr;
  size_t mark_at = 0;  // of mark, from pos_ (mark moves with the buffer)
  for (;;) {
    const char* base = buf_;
    const char* nl = line_end(base + scan, base + len_, mark);
    if (mark && mark_at == 0) mark_at = static_cast<size_t>(mark - (base + pos_)) + 1;
    if (nl != base + len_) {
      size_t end = static_cast<size_t>(nl - base);
      const size_t next = end + 1;
      // A carriage return before the line feed is part of the line's end.
      if (end > pos_ && buf_[end - 1] == '\r') --end;
      buf_[end] = static_cast<char>(kEndMark);
      text = reinterpret_cast<const unsigned char*>(base + pos_);
      length = mark_at != 0 && mark_at - 1 < end - pos_ ? mark_at - 1 : end - pos_;
      pos_ = next;
      return 1;
    }
    scan = len_;
    if (!fill_keeping(scan)) break;
    mark = nullptr;  // the buffer may have moved: mark_at holds it
  }
  // The end of the stream: a last line without a line feed, if any.
  const char* base = buf_;
  buf_[len_] = static_cast<char>(kEndMark);  // in the padding (or the byte no file byte fills)
  text = reinterpret_cast<const unsigned char*>(base + pos_);
  const size_t size = len_ - pos_;
  length = mark_at != 0 ? mark_at - 1 : size;
  pos_ = len_;
  return size > 0 ? 1 : 0;
}

}  // namespace vorn
