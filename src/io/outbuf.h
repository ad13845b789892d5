// Buffered text output for the console, the log file and the code file.
//
// An OutBuf either writes through to a FILE* (flushing whenever the buffer
// grows past a threshold) or, with no FILE*, keeps everything in memory so
// that tests and the fuzzer can read what an assembly produced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// An allocator that leaves new elements uninitialised: a text buffer that
// grows is not filled with zeros first only to be written over.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The two upper-case hexadecimal digits of every byte.
struct HexPairs {
  char pair[256][2];
  constexpr HexPairs() : pair{} {
    constexpr char hex[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      pair[b][0] = hex[b >> 4];
      pair[b][1] = hex[b & 15];
    }
  }
};
inline constexpr HexPairs kHexPairs;

// Writes the two hexadecimal digits of `b` at `p`.
inline char* put_hex_pair(char* p, uint32_t b) {
  std::memcpy(p, kHexPairs.pair[b & 255], 2);
  return p + 2;
}

// A block of output text, handed between buffers and the writer thread.
using TextBlock = std::vector<char, UninitialisedAllocator<char>>;

class OutBuf {
 public:
  OutBuf();                                // in memory
  explicit OutBuf(std::FILE* fp, bool owns);
  OutBuf(const OutBuf&) = delete;
  OutBuf& operator=(const OutBuf&) = delete;
  ~OutBuf();

  void put(char c) {
    if (len_ == buf_.size()) grow(1);
    buf_[len_++] = c;
    if (fp_ && len_ >= flush_at_) flush();
  }
  void write(std::string_view s) {
    if (s.empty()) return;
    if (fp_ && s.size() >= flush_at_) return write_through(s);
    std::memcpy(room(s.size()), s.data(), s.size());
    advance(s.size());
  }
  void write(const char* p, size_t n) { write(std::string_view(p, n)); }
  // Appends `n` copies of `c`.
  void fill(char c, size_t n) {
    std::memset(room(n), c, n);
    advance(n);
  }
  // Appends `value` in hexadecimal, at least `digits` (at most 16) digits
  // with leading zeros, as printf's "%0*X" (or "%0*x" when not `upper`).
  void hex(uint32_t value, int digits, bool upper = true) {
    char* const p = room(16);
    advance(static_cast<size_t>(put_hex(p, value, digits, upper) - p));
  }
  // Writes `value` as hex() does at `p`; returns the end of what it wrote
  // (at most 16 characters).
  static char* put_hex(char* p, uint32_t value, int digits, bool upper = true) {
    const char* const set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 1;
    while (n < 8 && (value >> (4 * n)) != 0) ++n;
    if (n < digits) n = digits < 16 ? digits : 16;
    for (int i = n - 1; i >= 0; --i, value >>= 4) p[i] = set[value & 15];
    return p + n;
  }
  // Formatting straight into the buffer: room() gives the place for up to
  // `n` more bytes, advance() adds the `k` (at most n) written there.
  char* room(size_t n) {
    if (buf_.size() - len_ < n) grow(n);
    return buf_.data() + len_;
  }
  void advance(size_t k) {
    len_ += k;
    if (fp_ && len_ >= flush_at_) flush();
  }
  // printf-style formatting for the few fixed formats of the listing.
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // The stream is written by a thread of its own, in large blocks, so that
  // the writer does not wait for the file system; close() waits for every
  // block and reports a failed write like a direct one. The thread starts
  // only once the text reaches the first flush: a small output is written
  // at close() without one.
  void write_behind();
  // Writes the buffered bytes to the stream (no-op in memory).
  void flush();
  // Flushes and closes an owned stream; returns false if any write or the
  // close failed.
  bool close();
  bool failed() const { return failed_; }
  // Whether the writer thread has started (write_behind() and the first
  // large block).
  bool writing_behind() const { return writer_ != nullptr; }
  // Marks a write as lost: close() will report failure (for the in-memory
  // file system, which plays a full disk).
  void mark_failed() { failed_ = true; }
  bool in_memory() const { return fp_ == nullptr; }
  // Everything written so far (in memory) or not yet flushed (stream), as
  // a copy that stays until the next call.
  const std::string& str() const {
    copy_.assign(buf_.data(), len_);
    return copy_;
  }
  // The same without a copy, and its length.
  std::string_view view() const { return std::string_view(buf_.data(), len_); }
  size_t size() const { return len_; }
  // Hands over what an in-memory buffer holds and empties it.
  TextBlock take() {
    buf_.resize(len_);
    TextBlock out;
    out.swap(buf_);
    len_ = 0;
    return out;
  }
  // Appends a whole block of text. A large one goes to the stream as it is,
  // moved rather than copied.
  void write_block(TextBlock&& block);
  // Called by close() of an in-memory buffer with its whole contents; the
  // in-memory file system uses it to keep what was written under its name.
  void on_close(std::function<void(const std::string&)> fn) { on_close_ = std::move(fn); }

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  static constexpr size_t kFlushBehindAt = 1 << 20;
  // A large block goes to the stream at once, without a copy in the buffer.
  void write_through(std::string_view s);
  // Makes room for `n` more bytes.
  void grow(size_t n);
  void start_writer();
  class Writer;
  size_t flush_at_ = kFlushAt;
  std::unique_ptr<Writer> writer_;
  // The buffer: its first len_ bytes are the text, the rest is room.
  TextBlock buf_;
  size_t len_ = 0;
  mutable std::string copy_;  // what str() gave last
  std::FILE* fp_ = nullptr;
  bool owns_ = false;
  bool failed_ = false;
  bool closed_ = false;
  bool behind_ = false;  // write_behind() asked for; the thread not started yet
  std::function<void(const std::string&)> on_close_;
};

}  // namespace vorn
