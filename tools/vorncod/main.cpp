// vorncod: disassembles code files and writes memory images of them.
#include <cstdio>
#include <new>

#include "io/interrupt.h"
#include "vorncod/vorncod.h"

int main(int argc, char** argv) {
  // Closed standard descriptors, a file-size limit, an interrupt while the
  // output is written: see io/interrupt.h.
  if (!vorn::start_up("vorncod")) return 1;
  vorn::RealFileSystem fs(".vorncod-");
  vorn::OutBuf out(stdout, false);
  vorn::OutBuf err(stderr, false);
  int status;
  try {
    status = vorn::vorncod_main(argc, argv, fs, out, err);
  } catch (const std::bad_alloc&) {
    // Even the message found no memory: what is buffered goes out first,
    // then the message straight to the unbuffered standard error.
    err.flush();
    std::fputs("vorncod: out of memory\n", stderr);
    status = 1;
  }
  if (!out.close()) {
    err.write("vorncod: error writing standard output\n");
    status = 1;
  }
  err.close();
  return status;
}
