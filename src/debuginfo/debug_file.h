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
// The names of a line entry's values, in the order each entry gives them:
// every entry the first kLineValues, the entry of an .incbin all of them.
inline constexpr const char* kLineFields[] = {"memory", "address",   "size",   "file",        "line",
                                              "column", "expansion", "region", "incbin_file", "incbin_offset"};
inline constexpr size_t kLineValues = 8;

// Writes `info` for the code file `code_file` to `out`, the line table
// formatted with up to `threads` helper threads.
void write_debug_file(const DebugInfo& info, const std::string& code_file, OutBuf& out, int threads);
// The same in two steps: everything up to the symbols (which it leaves
// alone: they may still be being made), then the symbols and the end.
void write_debug_file_to_symbols(const DebugInfo& info, const std::string& code_file, OutBuf& out, int threads);
void write_debug_file_symbols(const DebugInfo& info, OutBuf& out, int threads);

}  // namespace vorn
