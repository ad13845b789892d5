// Reading source files line by line, in large chunks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "io/filesystem.h"

namespace vorn {

// What a reader saw of a whole file: its bytes, a hash of them, and when the
// file was last modified. A file read twice gives the same fingerprint
// unless it changed in between.
struct Fingerprint {
  uint64_t bytes = 0;
  uint64_t hash = 0;
  int64_t modified = 0;
  bool operator==(const Fingerprint&) const = default;
};

class SourceReader {
 public:
  static constexpr unsigned char kEndMark = 0xFF;

  SourceReader(std::unique_ptr<SourceStream> stream, std::string name)
      : stream_(std::move(stream)), name_(std::move(name)) {
    resize(1 << 16);
  }
  ~SourceReader();
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // Reads the first chunk; false when the stream cannot be read at all
  // (a directory, an I/O error).
  bool prime();
  // The next line, read in place: `text` points at its bytes in the
  // reader's buffer, where the line feed (and a carriage return before it)
  // has been replaced by the end mark, and `length` is the length up to the
  // first end mark (a 0xFF byte inside the line ends it early). The bytes
  // stay valid until the next call. Returns 1 when a line was read, 0 at
  // the end of the stream. A last line without a line feed is read whole.
  // The line feed and the first 0xFF byte are found in one scan.
  int next_line(const unsigned char*& text, size_t& length);
  // Reads the rest of the stream into the buffer at once (after prime()):
  // from then on the lines next_line() gives stay where they are, valid
  // while the reader lives. False after a read error (the bytes before it
  // are kept, and the lines show the error where the bytes end).
  bool read_all();
  // The same, with the rest of the file read (and its hash taken) on a
  // thread of its own while lines are taken: next_line() waits only when it
  // catches up. The buffer is made as large as the file's size says; a file
  // that has grown since is cut there (cut_short() tells). Nothing is done
  // when the size is not known or the file has been read to its end.
  void read_behind();
  // Whether read_behind() stopped at the end of its buffer before the end
  // of the file.
  bool cut_short() const { return cut_short_; }
  // The bytes read and not yet taken as lines (all that is left of the
  // file after read_all()).
  std::string_view buffered() const { return std::string_view(buf_ + pos_, len_ - pos_); }
  // Whether `p` points into the bytes the buffer holds (a line read in
  // place, after read_all() or read_behind()).
  bool holds(const char* p) const { return p >= buf_ && p < buf_ + len_ + 1; }
  // Position of the next unread byte in the stream: after a line has been
  // read, where the next line starts.
  uint64_t offset() const { return base_ + pos_; }
  // Appends up to n raw bytes to `out` (fewer at the end of the stream or at
  // a read error); returns how many.
  size_t take(size_t n, std::string& out);
  // Appends the bytes up to and including the next line feed (all that is
  // left when no line feed follows).
  void take_line_rest(std::string& out);
  // True when no byte is left to read (it reads ahead to know).
  bool at_end() { return pos_ >= len_ && !fill(); }
  // True once a read error has cut the stream short.
  bool read_error() const { return error_; }
  const std::string& name() const { return name_; }
  // The size of the file in bytes, or -1 when it is not known.
  int64_t size() const { return stream_->size(); }

  // Whether the stream is a whole file (it is unless a caller reads a part
  // of one through it), and its fingerprint once it has been read to the
  // end (next_line() or at_end() has seen the end).
  bool whole_file() const { return whole_; }
  Fingerprint fingerprint() const;
  // Makes a reader of the last part of a file stand for the whole file,
  // whose fingerprint another reader took.
  void stand_for(const Fingerprint& whole) {
    whole_ = true;
    whole_print_ = whole;
  }
  void set_part() { whole_ = false; }

 private:
  // Bytes after the buffer's room: the end mark of a last line without a
  // line feed goes there.
  static constexpr size_t kPad = 64;
  // Makes the buffer `room` bytes (and the padding), keeping its bytes.
  void resize(size_t room);
  // Moves the unread bytes (from pos_ on) to the front of the buffer.
  void keep_unread();
  // keep_unread(), and room for the rest of a file of `size` bytes and one
  // byte more.
  void make_room_for_rest(uint64_t size);
  // Reads the next chunk into the buffer, whose bytes are all consumed.
  bool fill();
  // Keeps the bytes from pos_ on (moved to the front) and reads more after
  // them, growing the buffer when they fill it; `scan`, a position in the
  // buffer, moves with them. While a thread reads behind: waits for more.
  bool fill_keeping(size_t& scan);
  // Reads the stream into the buffer from `at`; the count, 0 at the end or
  // after an error.
  size_t read_into(size_t at);
  // While a thread reads behind: waits until it has more than len_ bytes,
  // or has ended (false then, with eof_ and error_ set).
  bool wait_behind();
  void behind();  // the reading thread
  void hash_bytes(const unsigned char* p, size_t n);
  std::unique_ptr<SourceStream> stream_;
  std::string name_;
  std::unique_ptr<char[]> storage_;
  char* buf_ = nullptr;
  size_t room_ = 0;  // bytes the buffer holds, the padding not counted
  uint64_t base_ = 0;  // stream position of buf_[0]
  size_t pos_ = 0;
  size_t len_ = 0;
  bool eof_ = false;
  bool error_ = false;
  bool whole_ = true;
  // The hash: the words of eight bytes go to four lanes in turn (word i to
  // lane i % 4), so that four multiplications are under way at once.
  uint64_t lanes_[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0x27D4EB2F165667C5u};
  uint64_t words_ = 0;                    // whole words hashed so far
  uint64_t partial_ = 0;                  // the bytes of the word not yet complete
  unsigned partial_bytes_ = 0;
  int64_t modified_ = 0;
  std::optional<Fingerprint> whole_print_;
  bool cut_short_ = false;
  // Reading behind: the thread, and what it hands over under the lock.
  std::thread behind_thread_;
  std::mutex behind_m_;
  std::condition_variable behind_cv_;
  bool behind_ = false;          // a thread reads behind (until it has ended and been seen to)
  size_t behind_len_ = 0;        // bytes it has read into the buffer
  bool behind_ended_ = false;
  bool behind_error_ = false;
  bool behind_full_ = false;     // it stopped at the end of the buffer
  bool behind_stop_ = false;     // the reader goes: stop reading
};

}  // namespace vorn
