// OutBuf writing to a real stream, directly and from its writer thread: the
// file holds every byte in order, whatever mix of small and large writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "io/outbuf.h"
#include "output/listing.h"

namespace vorn {
namespace {

std::string read_back(std::FILE* fp) {
  std::rewind(fp);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  return s;
}

TEST(OutBuf, EveryByteInOrderDirectAndBehind) {
  for (bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "written behind" : "written directly");
    std::FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::string want;
    {
      OutBuf out(fp, false);
      if (behind) out.write_behind();
      for (int i = 0; i < 20000; ++i) {
        // Single characters, short lines, and now and then a block larger
        // than any buffer, which bypasses it.
        out.put(static_cast<char>('a' + i % 26));
        want += static_cast<char>('a' + i % 26);
        std::string line = "line " + std::to_string(i) + "\n";
        out.write(line);
        want += line;
        if (i % 5000 == 17) {
          std::string big(3 << 20, static_cast<char>('0' + i % 10));
          out.write(big);
          want += big;
        }
        if (i % 7000 == 3) {
          out.hex(static_cast<uint32_t>(i), 5);
          char tmp[16];
          std::snprintf(tmp, sizeof tmp, "%05X", i);
          want += tmp;
        }
      }
      EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(read_back(fp), want);
    std::fclose(fp);
  }
}

// The writer thread starts only once the text reaches a large block: a
// small output is written at close() without one. Either way the file
// holds every byte; whole blocks handed over go in their place.
TEST(OutBuf, WriterThreadOnlyForLargeOutputs) {
  for (size_t total : {size_t{1000}, size_t{900} << 10, size_t{3} << 20}) {
    SCOPED_TRACE(total);
    std::FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    std::string want;
    bool started = false;
    {
      OutBuf out(fp, false);
      out.write_behind();
      for (size_t i = 0; want.size() < total; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        out.write(line);
        want += line;
        if (i % 20000 == 7) {
          TextBlock block(70000 + i % 3, static_cast<char>('a' + i % 26));
          want.append(block.data(), block.size());
          out.write_block(std::move(block));
        }
      }
      started = out.writing_behind();
      EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(started, total > (size_t{1} << 20));
    EXPECT_EQ(read_back(fp), want);
    std::fclose(fp);
  }
}

// Text formatted straight into the buffer (room, advance) and written the
// usual way come out alike, in memory too; take() hands over exactly the text.
TEST(OutBuf, RoomAndAdvanceAppendLikeWrites) {
  OutBuf direct, usual;
  for (int i = 0; i < 5000; ++i) {
    const std::string piece = std::to_string(i * 7919) + (i % 3 ? " " : "\n");
    char* p = direct.room(piece.size() + 40);  // more room than used
    std::memcpy(p, piece.data(), piece.size());
    direct.advance(piece.size());
    usual.write(piece);
    if (i % 100 == 0) {
      direct.hex(static_cast<uint32_t>(i), 5);
      char tmp[16];
      std::snprintf(tmp, sizeof tmp, "%05X", i);
      usual.write(tmp);
    }
  }
  EXPECT_EQ(direct.size(), usual.size());
  EXPECT_EQ(direct.str(), usual.str());
  const TextBlock taken = direct.take();
  EXPECT_EQ(std::string(taken.data(), taken.size()), usual.str());
  EXPECT_EQ(direct.size(), 0u);
}

// A listing line of ordinary length is formatted straight into the buffer,
// a long one with the general writes: both give the same line.
TEST(Listing, LongAndShortSourceLinesAlike) {
  const uint8_t bytes[] = {1, 2, 3};
  struct Case {
    Section section;
    ListedLine::Code code;
    uint32_t address, word;
    uint32_t byte_count;
    bool expanded;
  };
  const Case cases[] = {
      {Section::text, ListedLine::Code::word, 0x12, 0xABCDE, 0, false},
      {Section::text, ListedLine::Code::word, 0xFFFF, 0x1234567, 0, true},  // a word of more than 20 bits
      {Section::text, ListedLine::Code::none, 7, 0, 0, false},
      {Section::data, ListedLine::Code::none, 0x101, 0, 0, true},
      {Section::data, ListedLine::Code::bytes, 0x101, 0, 0, false},  // no bytes
      {Section::data, ListedLine::Code::bytes, 0x101, 0, 3, false},
  };
  for (const Case& c : cases) {
    for (size_t length : {size_t{0}, size_t{40}, size_t{4096}}) {
      const std::string short_source(length, 's');
      const std::string long_source = short_source + std::string(5000, 'l');
      auto listed = [&](const std::string& source) {
        OutBuf log;
        ListedLine l;
        l.section = c.section;
        l.code = c.code;
        l.address = c.address;
        l.word = c.word;
        l.bytes = bytes;
        l.byte_count = c.byte_count;
        l.expanded = c.expanded;
        l.source = source;
        list_line(log, l);
        return log.str();
      };
      const std::string a = listed(short_source), b = listed(long_source);
      // The same line, the long source in place of the short one.
      const size_t at = a.find(short_source + "\n");
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(b, a.substr(0, at) + long_source + "\n" + a.substr(at + short_source.size() + 1))
          << int(c.code) << " " << length;
    }
  }
}

TEST(OutBuf, FailedWriteBehindIsReportedByClose) {
  std::FILE* fp = std::fopen("/dev/full", "wb");
  if (!fp) GTEST_SKIP() << "no /dev/full here";
  OutBuf out(fp, true);
  out.write_behind();
  out.write(std::string(5 << 20, 'x'));
  EXPECT_FALSE(out.close());
}

}  // namespace
}  // namespace vorn
