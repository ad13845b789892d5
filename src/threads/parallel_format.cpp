// The code file formatted by several threads: a round of consecutive units
// at a time, one range per thread, written in order.
#include <algorithm>
#include <thread>
#include <vector>

#include "threads/parallel.h"

namespace vorn {

bool write_code_file(const CodeFileUnits& units, OutBuf& out, int threads) {
  constexpr size_t kPartWeight = 20000;  // about 500 KB of text
  threads = std::min(threads, 8);
  if (threads <= 0 || units.total_weight() < 2 * kPartWeight) {
    units.format(0, units.size(), out);
    return out.close();
  }
  const size_t parts = static_cast<size_t>(threads) + 1;  // this thread formats one as well
  std::vector<OutBuf> bufs(parts);
  std::vector<std::pair<size_t, size_t>> ranges(parts);
  std::vector<char> done(parts);
  for (size_t u = 0; u < units.size();) {
    for (size_t p = 0; p < parts; ++p) {
      const size_t from = u;
      size_t w = 0;
      while (u < units.size() && w < kPartWeight) w += units.weight(u++);
      ranges[p] = {from, u};
      done[p] = 0;
    }
    {
      std::vector<std::thread> workers;
      size_t started = 1;
      try {
        for (; started < parts; ++started)
          workers.emplace_back([&, p = started] {
            try {
              units.format(ranges[p].first, ranges[p].second, bufs[p]);
              done[p] = 1;
            } catch (...) {
              bufs[p].take();  // this thread formats it again
            }
          });
      } catch (...) {
        // Parts without a thread (the system gives no more) are formatted here.
      }
      try {
        units.format(ranges[0].first, ranges[0].second, bufs[0]);
        done[0] = 1;
      } catch (...) {
        for (std::thread& t : workers) t.join();
        throw;
      }
      for (std::thread& t : workers) t.join();
    }
    for (size_t p = 0; p < parts; ++p) {
      if (!done[p]) units.format(ranges[p].first, ranges[p].second, bufs[p]);
      out.write_block(bufs[p].take());
    }
  }
  return out.close();
}

}  // namespace vorn
