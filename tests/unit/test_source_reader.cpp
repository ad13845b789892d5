// The source reader's lines, read in place in its buffer: however the reads
// of the stream cut the bytes, and whether the file is read whole first,
// every line must come out as splitting the bytes at their line feeds gives
// it, and the fingerprint must not depend on the reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "io/filesystem.h"
#include "io/source_reader.h"

namespace vorn {
namespace {

// Gives at most `piece` bytes a read (the kernel may cut a read anywhere);
// -1 after `fail_after` bytes when that is set.
class DribbleStream final : public SourceStream {
 public:
  DribbleStream(std::string bytes, size_t piece, size_t fail_after = std::string::npos, int64_t size = -2)
      : bytes_(std::move(bytes)), piece_(piece), fail_after_(fail_after),
        size_(size == -2 ? static_cast<int64_t>(bytes_.size()) : size) {}
  long read(char* buf, size_t n) override {
    if (pos_ >= fail_after_) return -1;
    size_t k = std::min({n, piece_, bytes_.size() - pos_});
    if (fail_after_ != std::string::npos) k = std::min(k, fail_after_ - pos_);
    std::copy(bytes_.data() + pos_, bytes_.data() + pos_ + k, buf);
    pos_ += k;
    return static_cast<long>(k);
  }
  int64_t size() const override { return size_; }

 private:
  std::string bytes_;
  size_t piece_;
  size_t fail_after_;
  int64_t size_;  // what the stream says its size is
  size_t pos_ = 0;
};

// What the lines of `bytes` are: cut at each line feed, a carriage return
// before it dropped, each line up to its first 0xFF byte; a last line
// without a line feed counts when it is not empty.
std::vector<std::string> expected_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    size_t end = nl == std::string::npos ? bytes.size() : nl;
    size_t stop = end;
    if (nl != std::string::npos && stop > start && bytes[stop - 1] == '\r') --stop;
    std::string line = bytes.substr(start, stop - start);
    const size_t mark = line.find('\xFF');
    if (mark != std::string::npos) line.resize(mark);
    lines.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

struct Read {
  std::vector<std::string> lines;
  std::vector<uint64_t> offsets;  // after each line
  Fingerprint print;
  bool error = false;
  bool cut_short = false;
};

// How the reader is asked to read: chunk by chunk, the whole file first, or
// the whole file on a thread of its own while the lines are taken.
enum class Mode { chunks, whole, behind };

Read read_lines(const std::string& bytes, size_t piece, Mode mode, size_t fail_after = std::string::npos,
                int64_t size = -2) {
  SourceReader reader(std::make_unique<DribbleStream>(bytes, piece, fail_after, size), "t.s");
  reader.prime();
  if (mode == Mode::whole) reader.read_all();
  if (mode == Mode::behind) reader.read_behind();
  const bool whole = mode != Mode::chunks;
  Read r;
  std::vector<std::pair<const unsigned char*, size_t>> views;
  const unsigned char* text = nullptr;
  size_t length = 0;
  while (reader.next_line(text, length)) {
    EXPECT_EQ(text[length], SourceReader::kEndMark) << "line " << r.lines.size() + 1;
    r.lines.emplace_back(reinterpret_cast<const char*>(text), length);
    r.offsets.push_back(reader.offset());
    views.emplace_back(text, length);
  }
  if (whole) {
    // The lines of a reader that read the whole file stay where they are.
    for (size_t i = 0; i < views.size(); ++i)
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(views[i].first), views[i].second), r.lines[i]);
  }
  r.print = reader.fingerprint();
  r.error = reader.read_error();
  r.cut_short = reader.cut_short();
  return r;
}

TEST(SourceReader, LinesInPlaceAsTheBytesSplitGivesThem) {
  const std::string long_line(70000, 'x');  // more than the buffer holds at first
  const std::string cases[] = {
      "",
      "\n",
      "one line\n",
      "no line feed at the end",
      "a\r\nb\r\n\r\nc",
      "cr alone\r",
      "\r\n",
      "mark \xFF inside\nthen \xFF\xFF two\n\xFF\n",
      "        move 1, r1\n" + long_line + "\r\n        rtsr\n",
      long_line,
      std::string(1000, '\n'),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE("source of " + std::to_string(bytes.size()) + " bytes: " + bytes.substr(0, 24));
    const std::vector<std::string> want = expected_lines(bytes);
    const Read base = read_lines(bytes, 1 << 20, Mode::chunks);
    EXPECT_EQ(base.lines, want);
    for (size_t piece : {size_t{1}, size_t{3}, size_t{17}, size_t{4096}, size_t{65536}}) {
      for (Mode mode : {Mode::chunks, Mode::whole, Mode::behind}) {
        SCOPED_TRACE("reads of " + std::to_string(piece) + ", mode " + std::to_string(static_cast<int>(mode)));
        const Read r = read_lines(bytes, piece, mode);
        EXPECT_EQ(r.lines, want);
        EXPECT_EQ(r.offsets, base.offsets);
        EXPECT_EQ(r.print, base.print);  // the reads do not change the fingerprint
        EXPECT_FALSE(r.error);
        EXPECT_FALSE(r.cut_short);
      }
    }
  }
}

TEST(SourceReader, FingerprintTellsBytesApart) {
  // Each change of one byte, of the length, or of the order of two words.
  const std::string base = "        move 1, r1\n        addt r1, r2, r3\nlabel:\n";
  std::vector<std::string> others = {base + "x", base.substr(0, base.size() - 1), "x" + base};
  for (size_t i = 0; i < base.size(); ++i) {
    std::string s = base;
    s[i] = static_cast<char>(s[i] ^ 0x20);
    others.push_back(s);
  }
  others.push_back(base.substr(8, 8) + base.substr(0, 8) + base.substr(16));
  const Fingerprint print = read_lines(base, 7, Mode::chunks).print;
  for (const std::string& other : others) {
    if (other == base) continue;
    EXPECT_FALSE(read_lines(other, 7, Mode::chunks).print == print) << other;
  }
}

TEST(SourceReader, ReadErrorEndsTheLinesWhereTheBytesEnd) {
  // The lines before the failure, the one it cuts short included; read in
  // chunks or whole, alike.
  const std::string bytes = "line one\nline two\nline three\n";
  for (Mode mode : {Mode::chunks, Mode::whole, Mode::behind}) {
    const Read r = read_lines(bytes, 4, mode, 13);
    EXPECT_TRUE(r.error);
    EXPECT_FALSE(r.cut_short);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"line one", "line"}));
  }
}

TEST(SourceReader, FileLargerThanItsSizeIsReadWholeOrCutShortWhenReadBehind) {
  // The size the file had when it was opened says 20 (or 100) bytes; it
  // holds more. Read whole (the buffer grows) every line comes; read behind
  // (the buffer is made for the size) the lines stop where it is full, and
  // the reader says so. Reads of 10 bytes: the first chunk is not all.
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += "        move 1, r1\n";  // more than the buffer's first 64 KiB
  const std::vector<std::string> all = expected_lines(bytes);
  const Read whole = read_lines(bytes, 10, Mode::whole, std::string::npos, 20);
  EXPECT_EQ(whole.lines, all);
  EXPECT_FALSE(whole.cut_short);
  const Read behind = read_lines(bytes, 10, Mode::behind, std::string::npos, 100);
  EXPECT_TRUE(behind.cut_short);
  EXPECT_LT(behind.lines.size(), all.size());
  EXPECT_FALSE(behind.error);
}

}  // namespace
}  // namespace vorn
