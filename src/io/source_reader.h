// Reading source files line by line, in large chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
      : stream_(std::move(stream)), name_(std::move(name)) {}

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
  // The bytes read and not yet taken as lines (all that is left of the
  // file after read_all()).
  std::string_view buffered() const { return std::string_view(buf_.data() + pos_, len_ - pos_); }
  // Whether `p` points into the bytes the buffer holds (a line read in
  // place, after read_all()).
  bool holds(const char* p) const { return p >= buf_.data() && p < buf_.data() + len_ + 1; }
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
  // end.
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
  // Bytes a scan may read past the end of what the buffer holds.
  static constexpr size_t kPad = 64;
  // Reads the next chunk into the buffer, whose bytes are all consumed.
  bool fill();
  // Keeps the bytes from pos_ on (moved to the front) and reads more after
  // them, growing the buffer when they fill it; `scan`, a position in the
  // buffer, moves with them.
  bool fill_keeping(size_t& scan);
  // Reads the stream into buf_ from `at`; the count, 0 at the end or after
  // an error.
  size_t read_into(size_t at);
  void hash_bytes(const unsigned char* p, size_t n);
  std::unique_ptr<SourceStream> stream_;
  std::string name_;
  std::vector<char> buf_ = std::vector<char>((1 << 16) + kPad);  // the last kPad bytes are never read into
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
};

}  // namespace vorn
