// Fuzz target: a main source that includes a second file. The input is cut
// at the first separator line "\n=inc=\n": the part before it follows an
// `.include "inc.s"` line in the main source, the part after it is inc.s
// (empty when there is no separator).
//
// Beside them stands a chain of files for nested includes: nest1.inc
// includes nest2.inc, and so on up to nest16.inc, which includes inc.s. An
// `.include "nest1.inc"` in the main source passes the deepest nesting
// allowed (the main source and 16 files) and is refused at inc.s; from
// "nest2.inc" on the chain reaches inc.s. Included from inc.s, or from a
// macro that inc.s defines, the chain closes a cycle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_common.h"

namespace {

constexpr int kChain = 16;

std::string chain_name(int i) { return "nest" + std::to_string(i) + ".inc"; }

const std::vector<std::pair<std::string, std::string>>& chain() {
  static const std::vector<std::pair<std::string, std::string>> files = [] {
    std::vector<std::pair<std::string, std::string>> f;
    for (int i = 1; i <= kChain; ++i) {
      const std::string next = i < kChain ? chain_name(i + 1) : "inc.s";
      f.emplace_back(chain_name(i), "        .include \"" + next + "\"\n");
    }
    return f;
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::string_view kSeparator = "\n=inc=\n";
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find(kSeparator);
  std::string main_part(input.substr(0, cut));
  std::string inc_part;
  if (cut != std::string_view::npos) inc_part = std::string(input.substr(cut + kSeparator.size()));

  const std::string main_source = "        .include \"inc.s\"\n" + main_part;
  vorn::MemoryFileSystem fs;
  fs.files["main.s"] = main_source;
  fs.files["inc.s"] = inc_part;
  std::vector<std::pair<std::string, std::string>> sources = {{"main.s", main_source}, {"inc.s", inc_part}};
  for (const auto& file : chain()) {
    fs.files[file.first] = file.second;
    sources.push_back(file);
  }
  vorn_fuzz::assemble_and_check(fs, "main.s", "main", sources);
  return 0;
}
