// Fuzz target: a main source that includes a second file. The input is cut
// at the first separator line "\n=inc=\n": the part before it follows an
// `.include "inc.s"` line in the main source, the part after it is inc.s
// (empty when there is no separator).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_common.h"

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
  vorn_fuzz::assemble_and_check(fs, "main.s", "main",
                                {{"main.s", main_source}, {"inc.s", inc_part}});
  return 0;
}
