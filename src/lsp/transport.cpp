#include "lsp/transport.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace vorn::lsp {

namespace {

// The longest body the server accepts: a larger Content-Length is taken for
// a broken header, not a reason to allocate without bound.
constexpr long kMaxBody = 256L << 20;

// One header line without its line end; false at the end of the input.
bool read_line(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.push_back(static_cast<char>(c));
    if (line.size() > 65536) return true;  // no header is that long: hand it over broken
  }
  return !line.empty();
}

}  // namespace

Transport::Read Transport::read(std::string& body) {
  std::string line;
  long length = -1;
  bool any = false;
  bool bad = false;
  for (;;) {
    if (!read_line(in_, line)) return any ? Read::bad_header : Read::end;
    if (line.empty()) {
      if (!any) continue;  // blank lines between messages
      break;
    }
    any = true;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      bad = true;
      continue;
    }
    if (strncasecmp(line.c_str(), "Content-Length", colon) == 0 && colon == 14) {
      const char* v = line.c_str() + colon + 1;
      while (*v == ' ' || *v == '\t') ++v;
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      while (end && (*end == ' ' || *end == '\t')) ++end;
      if (end == v || (end && *end != '\0') || n < 0 || n > kMaxBody) bad = true;
      else length = n;
    }
  }
  if (bad || length < 0) return Read::bad_header;
  body.resize(static_cast<size_t>(length));
  size_t got = 0;
  while (got < body.size()) {
    const size_t n = std::fread(body.data() + got, 1, body.size() - got, in_);
    if (n == 0) return Read::end;
    got += n;
  }
  return Read::message;
}

void Transport::write(const std::string& body) {
  std::lock_guard<std::mutex> lock(write_mutex_);
  std::fprintf(out_, "Content-Length: %zu\r\n\r\n", body.size());
  std::fwrite(body.data(), 1, body.size(), out_);
  std::fflush(out_);
}

}  // namespace vorn::lsp
