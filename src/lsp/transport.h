// The framing of the language server protocol over a pair of byte streams:
// each message is a header block ("Content-Length: N", other headers
// ignored, CR LF line ends, an empty line) followed by N bytes of JSON.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace vorn::lsp {

class Transport {
 public:
  Transport(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

  enum class Read { message, bad_header, end };
  // The next message body. `bad_header`: the header block had no usable
  // Content-Length (its bytes are consumed up to the empty line, so that
  // the next message can still be read); `end`: the input has ended.
  Read read(std::string& body);
  // Writes one message; safe from several threads.
  void write(const std::string& body);

 private:
  std::FILE* in_;
  std::FILE* out_;
  std::mutex write_mutex_;
};

}  // namespace vorn::lsp
