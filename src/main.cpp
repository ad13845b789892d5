// vornasm: assembles one source file into a log file and a code file.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "io/interrupt.h"
#include "run/assembler.h"

int main(int argc, char** argv) {
  // Closed standard descriptors, a file-size limit, an interrupt while a
  // file is written: see io/interrupt.h.
  if (!vorn::start_up("vornasm")) return 1;
  vorn::RealFileSystem fs(".vornasm-");
  vorn::OutBuf console(stdout, false);
  vorn::OutBuf errors(stderr, false);
  vorn::Assembler assembler(fs, console, &errors);
  // VORNASM_THREADS=n: at most n worker threads (0: the whole run in one
  // thread). Anything but a number from 0 to 256 leaves the default.
  if (const char* env = std::getenv("VORNASM_THREADS")) {
    char* end = nullptr;
    long n = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && n >= 0 && n <= 256) assembler.settings.worker_threads = static_cast<int>(n);
  }
  // VORNASM_KEEP_WORDS=0: every instruction line assembled in both passes
  // (the outputs are the same; for comparing both ways).
  if (const char* env = std::getenv("VORNASM_KEEP_WORDS")) {
    if (std::string_view(env) == "0") assembler.settings.keep_words = false;
  }
  return assembler.main(argc, argv);
}
