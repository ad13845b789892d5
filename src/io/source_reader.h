// Reading source files line by line, in large chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
  // Reads the next line into `line`, the line feed (and a carriage return
  // before it) replaced by the end mark.
  // Returns 1 when a line was read, 0 at the end of the stream (then `line`
  // holds only the end mark). A last line without a line feed is read whole.
  int readline(std::vector<unsigned char>& line);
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
  bool fill();
  void hash_bytes(const unsigned char* p, size_t n);
  std::unique_ptr<SourceStream> stream_;
  std::string name_;
  std::vector<char> buf_ = std::vector<char>(1 << 16);
  uint64_t base_ = 0;  // stream position of buf_[0]
  size_t pos_ = 0;
  size_t len_ = 0;
  bool eof_ = false;
  bool error_ = false;
  bool whole_ = true;
  uint64_t hash_ = 0x9E3779B97F4A7C15u;  // of every whole word read so far
  uint64_t partial_ = 0;                  // the bytes of the word not yet complete
  unsigned partial_bytes_ = 0;
  int64_t modified_ = 0;
  std::optional<Fingerprint> whole_print_;
};

}  // namespace vorn
