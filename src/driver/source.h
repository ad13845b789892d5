// Reading source files line by line, in large chunks.
#pragma once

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
  // True once a read error has cut the stream short.
  bool read_error() const { return error_; }
  const std::string& name() const { return name_; }

 private:
  bool fill();
  std::unique_ptr<SourceStream> stream_;
  std::string name_;
  std::vector<char> buf_ = std::vector<char>(1 << 16);
  size_t pos_ = 0;
  size_t len_ = 0;
  bool eof_ = false;
  bool error_ = false;
};

}  // namespace vorn
