// The memory map: a plain-text report for people of what a run placed
// where: the regions, how much of each memory is used and free, the largest
// symbols, and what each source file contributed. docs/usage.md shows one.
#pragma once

#include "debuginfo/debug_info.h"
#include "io/outbuf.h"

namespace vorn {

// How many symbols the map lists by size.
inline constexpr size_t kMapLargestSymbols = 10;

void write_memory_map(const DebugInfo& info, OutBuf& out);

}  // namespace vorn
