// The debug-info file: a JSON document (format "vorn-debug", version 1)
// of what DebugInfo holds. docs/debug-info.md describes every key.
#pragma once

#include <string>

#include "debuginfo/debug_info.h"
#include "io/outbuf.h"

namespace vorn {

// The format's name and version; a reader refuses another.
inline constexpr const char* kDebugFormat = "vorn-debug";
inline constexpr int kDebugVersion = 1;
// The names of a line entry's values, in the order each entry gives them.
inline constexpr const char* kLineFields[] = {"memory", "address", "size",      "file",
                                              "line",   "column",  "expansion", "region"};

// Writes `info` for the code file `code_file` to `out`, the line table
// formatted with up to `threads` helper threads.
void write_debug_file(const DebugInfo& info, const std::string& code_file, OutBuf& out, int threads);

}  // namespace vorn
