#include "io/outbuf.h"

#include <cstdarg>

namespace vorn {

OutBuf::~OutBuf() { close(); }

void OutBuf::printf(const char* fmt, ...) {
  char tmp[256];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(tmp, sizeof tmp, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof tmp) {
    write(tmp, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  write(big.data(), static_cast<size_t>(n));
}

void OutBuf::write_through(std::string_view s) {
  flush();
  if (std::fwrite(s.data(), 1, s.size(), fp_) != s.size()) failed_ = true;
}

void OutBuf::flush() {
  if (!fp_ || buf_.empty()) return;
  if (std::fwrite(buf_.data(), 1, buf_.size(), fp_) != buf_.size()) failed_ = true;
  buf_.clear();
}

bool OutBuf::close() {
  if (closed_) return !failed_;
  closed_ = true;
  if (!fp_) {
    if (on_close_) on_close_(buf_);
    return !failed_;
  }
  flush();
  if (std::fflush(fp_) != 0) failed_ = true;
  if (owns_) {
    if (std::fclose(fp_) != 0) failed_ = true;
  }
  fp_ = nullptr;
  owns_ = false;
  return !failed_;
}

}  // namespace vorn
