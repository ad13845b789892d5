// The layering of src/: the folder table of docs/internals.md says which
// folders each folder may use; every #include of every file of src/ keeps to
// it, and the libraries of src/CMakeLists.txt link exactly those layers.
// (The build itself refuses a higher header: each layer's include path holds
// only the folders below it; the test layer_view_refuses_higher_header shows
// it.)
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Set by the build, so the files are found whatever directory the test is started in.
const fs::path kRoot = VORNASM_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error. The callers then find no table
// and no layers, which the checks on their results report.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trim(std::string s) {
  // Only spaces and tabs are cut. Text without any other character has no first position and gives
  // an empty string.
  const size_t b = s.find_first_not_of(" \t");
  const size_t e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

using Uses = std::map<std::string, std::set<std::string>>;

// The folder table: "| `NAME/` | what it holds | a, b, c |" ("—" for none).
Uses documented_uses() {
  std::istringstream in(read_file(kRoot / "docs/internals.md"));
  Uses uses;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line == "| folder | what it holds | uses |") {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.rfind("|---", 0) == 0) continue;
    // The first line that is not a folder row ends the table, so later tables in the document are
    // not read.
    if (line.rfind("| `", 0) != 0) break;
    const size_t name_end = line.find("/`");
    // The name starts after the three characters of the row's opening and ends before the slash: a
    // row that opens with the folder lex has its slash at index 6, which gives substr(3, 3).
    const std::string name = line.substr(3, name_end - 3);
    // The search starts one character before the closing bar, so it finds the bar in front of the
    // last cell.
    const size_t last = line.rfind('|', line.size() - 2);
    std::string cell = trim(line.substr(last + 1, line.size() - last - 2));
    // Makes the entry before the dash is looked at, so a folder that uses nothing is still known,
    // with an empty set.
    std::set<std::string>& set = uses[name];
    if (cell == "—") continue;
    std::istringstream items(cell);
    std::string item;
    while (std::getline(items, item, ',')) set.insert(trim(item));
  }
  return uses;
}

// The layers of src/CMakeLists.txt: vornasm_layer(NAME USES a b SOURCES ...).
Uses linked_uses() {
  const std::string text = read_file(kRoot / "src/CMakeLists.txt");
  // The leading newline limits the search to calls at the start of a line, so an indented or
  // commented mention does not count.
  const std::string call = "\nvornasm_layer(";
  Uses uses;
  for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    const size_t open = at + call.size();
    std::istringstream words(text.substr(open, text.find(')', open) - open));
    std::string name, word;
    words >> name;
    // Entered even when no USES follows, so that a layer without dependencies still appears among
    // the names.
    std::set<std::string>& set = uses[name];
    bool in_uses = false;
    while (words >> word) {
      if (word == "USES" || word == "SOURCES") {
        // Each of the two words switches the collecting on or off: in NAME USES a b SOURCES x.cpp
        // only a and b are taken.
        in_uses = word == "USES";
      } else if (in_uses) {
        set.insert(word);
      }
    }
  }
  return uses;
}

// The folder an #include "FOLDER/..." line names, or "" for any other line.
std::string included_folder(const std::string& line) {
  // Goes past the blanks allowed around the # and after the word include. A line that begins with
  // anything else, such as a comment, names no folder.
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return "";
  const size_t start = i + 1;
  size_t end = start;
  while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
  // The slash must follow the name directly: "lex/scanner.h" gives lex, while "parse_support.h"
  // stops at the dot and gives nothing.
  return end > start && end < line.size() && line[end] == '/' ? line.substr(start, end - start) : "";
}

// Takes the direct subfolders only. The set also puts them in order, which a directory listing
// does not promise.
std::set<std::string> source_folders() {
  std::set<std::string> folders;
  for (const auto& e : fs::directory_iterator(kRoot / "src"))
    if (e.is_directory()) folders.insert(e.path().filename().string());
  return folders;
}

std::set<std::string> names(const Uses& u) {
  std::set<std::string> n;
  for (const auto& [name, used] : u) n.insert(name);
  return n;
}

TEST(Layering, EveryFolderIsALayerOfTheTableAndOfTheBuild) {
  const Uses doc = documented_uses();
  // Guards against an empty result when the document is missing or its heading line was reworded.
  ASSERT_GE(doc.size(), 10u) << "the folder table of docs/internals.md was not found";
  EXPECT_EQ(names(doc), source_folders());
  EXPECT_EQ(names(linked_uses()), source_folders());
}

TEST(Layering, TheLibrariesLinkWhatTheTableAllows) {
  const Uses doc = documented_uses();
  for (const auto& [name, used] : linked_uses()) {
    // Must hold before at(), which throws for a name that the table lacks.
    ASSERT_TRUE(doc.count(name)) << name;
    // The sets must be equal: a layer that links less than its row lists fails as well.
    EXPECT_EQ(used, doc.at(name)) << "layer " << name << ": src/CMakeLists.txt and docs/internals.md differ";
  }
}

TEST(Layering, EveryIncludeStaysWithinTheFoldersItsFolderUses) {
  const Uses doc = documented_uses();
  int includes = 0;
  for (const std::string& folder : source_folders()) {
    ASSERT_TRUE(doc.count(folder)) << folder;
    const std::set<std::string>& allowed = doc.at(folder);
    // Reads the files directly in the folder, without going into subfolders.
    for (const auto& e : fs::directory_iterator(kRoot / "src" / folder)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::istringstream in(read_file(e.path()));
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::string used = included_folder(line);
        if (used.empty()) continue;
        ++includes;
        // A folder may include its own headers without being listed in its own row.
        EXPECT_TRUE(used == folder || allowed.count(used))
            << "src/" << folder << "/" << e.path().filename().string() << ":" << n << " includes " << used
            << "/, which " << folder << "/ may not use";
      }
    }
  }
  // Shows that the loops did read include lines; with none recognised, the checks above would pass
  // without having compared anything.
  EXPECT_GT(includes, 100);
}

}  // namespace
