/*
 * Turns the lines of a flags file into command-line arguments and main sources, and finds such a
 * file by climbing from a source's folder. Parsing takes two passes: the first drops blank and '#'
 * lines and splits an option from its value, the second pairs them again and resolves paths
 * against the given folder.
 */
#include "lsp/project.h"

#include <filesystem>
#include <fstream>

#include "lsp/overlay_fs.h"

namespace vorn::lsp {

namespace {

// An absolute name returns as written, not normalized; "../b" against "/p/q" gives "/p/b".
std::string against(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  return normal_path(folder + "/" + name);
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

}  // namespace

ProjectSettings settings_from_lines(const std::vector<std::string>& raw, const std::string& folder) {
  ProjectSettings p;
  p.folder = folder;
  // Options that take a value, and whether that value is a path.
  auto takes_value = [](const std::string& o) {
    return o == "-I" || o == "-D" || o == "-o" || o == "--log" || o == "--MF" || o == "--max-errors";
  };
  auto value_is_path = [](const std::string& o) { return o == "-I" || o == "-o" || o == "--log" || o == "--MF"; };
  std::vector<std::string> lines;
  for (const std::string& r : raw) {
    std::string line = trimmed(r);
    if (line.empty() || line[0] == '#') continue;
    // "-I DIR" on one line is the option and its value.
    const size_t blank = line.find_first_of(" \t");
    // Other lines stay whole, so a source name may contain blanks.
    if (line[0] == '-' && blank != std::string::npos && takes_value(line.substr(0, blank))) {
      lines.push_back(line.substr(0, blank));
      lines.push_back(trimmed(line.substr(blank + 1)));
    } else {
      lines.push_back(line);
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& a = lines[i];
    // A lone "-" counts as a main source.
    if (a.size() > 1 && a[0] == '-') {
      // The next line is taken as the value even if it starts with '-'; an option on the last line
      // passes through alone.
      if (takes_value(a) && i + 1 < lines.size()) {
        p.args.push_back(a);
        const std::string& v = lines[++i];
        p.args.push_back(value_is_path(a) ? against(folder, v) : v);
      } else if (a.size() > 2 && a[0] == '-' && a[1] == 'I') {
        // Split in two so the path can be resolved: "-Iinc" in "/p" gives "-I", "/p/inc".
        p.args.push_back("-I");
        p.args.push_back(against(folder, a.substr(2)));
      } else {
        p.args.push_back(a);
      }
    } else {
      p.mains.push_back(against(folder, a));
    }
  }
  return p;
}

std::string find_flags_file(const std::string& source) {
  std::filesystem::path dir = std::filesystem::path(source).parent_path();
  std::error_code ec;
  for (int depth = 0; depth < 64 && !dir.empty(); ++depth) {
    const std::filesystem::path candidate = dir / kFlagsFileName;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    // The root is its own parent, so the climb would otherwise repeat it until the depth limit.
    if (dir == dir.root_path()) break;
    dir = dir.parent_path();
  }
  return {};
}

}  // namespace vorn::lsp
