// OutBuf writing to a real stream, directly and from its writer thread: the
// file holds every byte in order, whatever mix of small and large writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "io/outbuf.h"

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
