// Reading a debug-info file back (for vorncod): the JSON document that
// write_debug_file writes, checked for its format, version and the
// references between its tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "debuginfo/debug_info.h"

namespace vorn {

// Reads `text` into `out`; returns what is wrong with it, or nothing.
std::optional<std::string> read_debug_file(std::string_view text, DebugInfo& out);

}  // namespace vorn
