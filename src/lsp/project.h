// Project settings: the options and the main sources of a project, from a
// file vornasm_flags.txt in the source's folder or a folder above it, or
// else from the client's settings.
//
// The file holds one argument per line, as on the command line: "-I DIR"
// (or "-I" and "DIR" on two lines, or "-IDIR"), "-D NAME=VALUE", any other
// option of vornasm; a line that is not an option names a main source of
// the project. Blank lines and lines starting with "#" are skipped. Folders
// and main sources are relative to the file's folder.
#pragma once

#include <string>
#include <vector>

namespace vorn::lsp {

struct ProjectSettings {
  std::string flags_file;          // normal path, or empty: the client's settings
  std::string folder;              // what relative names are relative to
  std::vector<std::string> args;   // the options, as vornasm takes them
  std::vector<std::string> mains;  // normal paths
};

inline constexpr const char* kFlagsFileName = "vornasm_flags.txt";

// The settings from `lines` (the flags file's lines, or the client's list),
// relative names taken against `folder`.
ProjectSettings settings_from_lines(const std::vector<std::string>& lines, const std::string& folder);

// The nearest vornasm_flags.txt at or above the folder of `source` (a
// normal path), or empty.
std::string find_flags_file(const std::string& source);

}  // namespace vorn::lsp
