// How many threads of its own the process can afford to start.
#pragma once

#include <sys/resource.h>

#include <climits>

namespace vorn {

// Every thread reserves address space of its own: its stack and its memory
// arena, together up to about 80 MiB. Under a limit on the address space
// (ulimit -v) the threads may take at most half of it, so that the run keeps
// room for its data; without a limit there is no bound.
inline int thread_budget() {
  struct rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return INT_MAX;
  constexpr rlim_t kPerThread = rlim_t(80) << 20;
  const rlim_t n = rl.rlim_cur / 2 / kPerThread;
  return n > static_cast<rlim_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

}  // namespace vorn
