// Buffered text output for the console, the log file and the code file.
//
// An OutBuf either writes through to a FILE* (flushing whenever the buffer
// grows past a threshold) or, with no FILE*, keeps everything in memory so
// that tests and the fuzzer can read what an assembly produced.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <string_view>

namespace vorn {

class OutBuf {
 public:
  OutBuf();                                // in memory
  explicit OutBuf(std::FILE* fp, bool owns);
  OutBuf(const OutBuf&) = delete;
  OutBuf& operator=(const OutBuf&) = delete;
  ~OutBuf();

  void put(char c) {
    buf_.push_back(c);
    if (fp_ && buf_.size() >= flush_at_) flush();
  }
  void write(std::string_view s) {
    if (fp_ && s.size() >= flush_at_) return write_through(s);
    buf_.append(s.data(), s.size());
    if (fp_ && buf_.size() >= flush_at_) flush();
  }
  void write(const char* p, size_t n) { write(std::string_view(p, n)); }
  // Appends `n` copies of `c`.
  void fill(char c, size_t n) { buf_.append(n, c); }
  // Appends `value` in hexadecimal, at least `digits` (at most 16) digits
  // with leading zeros, as printf's "%0*X" (or "%0*x" when not `upper`).
  void hex(uint32_t value, int digits, bool upper = true) {
    const char* const set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 1;
    while (n < 8 && (value >> (4 * n)) != 0) ++n;
    if (n < digits) n = digits < 16 ? digits : 16;
    char tmp[16];
    for (int i = n - 1; i >= 0; --i, value >>= 4) tmp[i] = set[value & 15];
    write(tmp, static_cast<size_t>(n));
  }
  // printf-style formatting for the few fixed formats of the listing.
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // From now on the stream is written by a thread of its own, in large
  // blocks, so that the writer does not wait for the file system; close()
  // waits for every block and reports a failed write like a direct one.
  void write_behind();
  // Writes the buffered bytes to the stream (no-op in memory).
  void flush();
  // Flushes and closes an owned stream; returns false if any write or the
  // close failed.
  bool close();
  bool failed() const { return failed_; }
  // Marks a write as lost: close() will report failure (for the in-memory
  // file system, which plays a full disk).
  void mark_failed() { failed_ = true; }
  bool in_memory() const { return fp_ == nullptr; }
  // Everything written so far (in memory) or not yet flushed (stream).
  const std::string& str() const { return buf_; }
  // Hands over what an in-memory buffer holds and empties it.
  std::string take() {
    std::string out;
    out.swap(buf_);
    return out;
  }
  // Called by close() of an in-memory buffer with its whole contents; the
  // in-memory file system uses it to keep what was written under its name.
  void on_close(std::function<void(const std::string&)> fn) { on_close_ = std::move(fn); }

 private:
  static constexpr size_t kFlushAt = 1 << 16;
  static constexpr size_t kFlushBehindAt = 1 << 20;
  // A large block goes to the stream at once, without a copy in the buffer.
  void write_through(std::string_view s);
  class Writer;
  size_t flush_at_ = kFlushAt;
  std::unique_ptr<Writer> writer_;
  std::string buf_;
  std::FILE* fp_ = nullptr;
  bool owns_ = false;
  bool failed_ = false;
  bool closed_ = false;
  std::function<void(const std::string&)> on_close_;
};

}  // namespace vorn
