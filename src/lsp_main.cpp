// vornasm-lsp: the language server of the Vorn assembler, speaking the
// Language Server Protocol over standard input and output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lsp/server.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("vornasm-lsp 0.9");
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts("usage: vornasm-lsp [--stdio]\nThe language server of vornasm: the Language Server Protocol over\n"
                "standard input and output, started by an editor.");
      return 0;
    }
  }
  vorn::lsp::Transport transport(stdin, stdout);
  vorn::lsp::Server server(transport);
  // VORNASM_THREADS=n: at most n worker threads per assembly, as for vornasm.
  if (const char* env = std::getenv("VORNASM_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(env, &end, 10);
    if (end != env && *end == '\0' && n >= 0 && n <= 256) server.worker_threads = static_cast<int>(n);
  }
  return server.run();
}
