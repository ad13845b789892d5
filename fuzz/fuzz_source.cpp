// Fuzz target: the input bytes are the main source, assembled in memory with
// a fresh assembler and file system for every input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  vorn::MemoryFileSystem fs;
  fs.files["fuzz.s"] = source;
  vorn_fuzz::assemble_and_check(fs, "fuzz.s", "fuzz", {{"fuzz.s", source}});
  return 0;
}
