#include "io/outbuf.h"

#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "io/thread_budget.h"

namespace vorn {

// The thread that writes the blocks of a write-behind stream in order. At
// most a few blocks wait, so memory stays bounded when the disk is slow.
class OutBuf::Writer {
 public:
  explicit Writer(std::FILE* fp) : fp_(fp), thread_([this] { run(); }) {}
  ~Writer() { finish(); }

  void push(TextBlock&& block) {
    std::unique_lock<std::mutex> lock(m_);
    room_.wait(lock, [this] { return queue_.size() < kMaxQueued; });
    queue_.push_back(std::move(block));
    work_.notify_one();
  }
  // An emptied block to fill next (keeps its capacity), or a new one.
  TextBlock spare() {
    std::lock_guard<std::mutex> lock(m_);
    TextBlock s;
    if (!spare_.empty()) {
      s = std::move(spare_.back());
      spare_.pop_back();
    }
    return s;
  }
  // Waits until every block is written; false if any write failed.
  bool finish() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
    return !failed_;
  }

 private:
  static constexpr size_t kMaxQueued = 4;
  static constexpr size_t kMaxSpare = 2;
  void run() {
    for (;;) {
      TextBlock block;
      {
        std::unique_lock<std::mutex> lock(m_);
        work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        block = std::move(queue_.front());
        queue_.pop_front();
      }
      const bool ok = std::fwrite(block.data(), 1, block.size(), fp_) == block.size();
      block.clear();
      {
        std::lock_guard<std::mutex> lock(m_);
        if (!ok) failed_ = true;
        try {
          if (spare_.size() < kMaxSpare) spare_.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
          // no spare kept: the next block is allocated afresh
        }
      }
      room_.notify_one();
    }
  }

  std::FILE* fp_;
  std::mutex m_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<TextBlock> queue_;
  std::vector<TextBlock> spare_;
  bool stop_ = false;
  bool failed_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

OutBuf::OutBuf() = default;
OutBuf::OutBuf(std::FILE* fp, bool owns) : fp_(fp), owns_(owns) {}
OutBuf::~OutBuf() { close(); }

void OutBuf::write_behind() {
  // The thread starts once the text reaches a flush (of the larger blocks
  // it writes): an output that ends smaller than that is written at close()
  // without one.
  if (!fp_ || closed_ || writer_) return;
  behind_ = true;
  flush_at_ = kFlushBehindAt;
}

void OutBuf::start_writer() {
  behind_ = false;
  flush_at_ = kFlushAt;  // unless the thread starts
  if (!fp_ || writer_ || closed_ || thread_budget() < 1) return;
  try {
    writer_ = std::make_unique<Writer>(fp_);
  } catch (const std::system_error&) {
    return;  // no thread to be had: the stream is written directly
  }
  flush_at_ = kFlushBehindAt;
}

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

void OutBuf::grow(size_t n) {
  size_t size = buf_.size() * 2;
  if (size < 256) size = 256;
  if (size < len_ + n) size = len_ + n;
  buf_.resize(size);
}

void OutBuf::write_block(TextBlock&& block) {
  // A block smaller than what the stream writes at once is copied in.
  if (!fp_ || block.size() < flush_at_) return write(std::string_view(block.data(), block.size()));
  if (behind_) start_writer();
  flush();
  if (writer_) {
    writer_->push(std::move(block));
    return;
  }
  if (std::fwrite(block.data(), 1, block.size(), fp_) != block.size()) failed_ = true;
}

void OutBuf::write_through(std::string_view s) {
  if (behind_) start_writer();
  flush();
  if (writer_) {
    writer_->push(TextBlock(s.begin(), s.end()));
    return;
  }
  if (std::fwrite(s.data(), 1, s.size(), fp_) != s.size()) failed_ = true;
}

void OutBuf::flush() {
  if (!fp_ || len_ == 0) return;
  if (behind_ && !closed_) start_writer();
  if (writer_) {
    TextBlock next = writer_->spare();
    buf_.resize(len_);
    writer_->push(std::move(buf_));
    buf_ = std::move(next);
    buf_.resize(buf_.capacity());
    len_ = 0;
    return;
  }
  if (std::fwrite(buf_.data(), 1, len_, fp_) != len_) failed_ = true;
  len_ = 0;
}

bool OutBuf::close() {
  if (closed_) return !failed_;
  closed_ = true;
  if (!fp_) {
    if (on_close_) on_close_(str());
    return !failed_;
  }
  flush();
  if (writer_) {
    if (!writer_->finish()) failed_ = true;
    writer_.reset();
  }
  if (std::fflush(fp_) != 0) failed_ = true;
  if (owns_) {
    if (std::fclose(fp_) != 0) failed_ = true;
  }
  fp_ = nullptr;
  owns_ = false;
  return !failed_;
}

}  // namespace vorn
