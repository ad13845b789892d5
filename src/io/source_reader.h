// Reading source files line by line, in large chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/filesystem.h"

namespace vorn {

class SourceReader {
 public:
  static constexpr unsigned char kEndMark = 0xFF;

  SourceReader(std::unique_ptr<SourceStream> stream, std::string name)
      : stream_(std::move(stream)), name_(std::move(name)) {}

  // Reads the first chunk; false when the stream cannot be read at all
  // (a directory, an I/O error).
  bool prime();
  // Reads the next line into `line`, the line feed replaced by the end mark.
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
  // True once a read error has cut the stream short.
  bool read_error() const { return error_; }
  const std::string& name() const { return name_; }

 private:
  bool fill();
  std::unique_ptr<SourceStream> stream_;
  std::string name_;
  std::vector<char> buf_ = std::vector<char>(1 << 16);
  uint64_t base_ = 0;  // stream position of buf_[0]
  size_t pos_ = 0;
  size_t len_ = 0;
  bool eof_ = false;
  bool error_ = false;
};

}  // namespace vorn
