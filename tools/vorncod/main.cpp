// vorncod: disassembles code files and writes memory images of them.
#include <cstdio>

#include "io/interrupt.h"
#include "vorncod/vorncod.h"

int main(int argc, char** argv) {
  // Closed standard descriptors, a file-size limit, an interrupt while the
  // output is written: see io/interrupt.h.
  if (!vorn::start_up("vorncod")) return 1;
  vorn::RealFileSystem fs(".vorncod-");
  vorn::OutBuf out(stdout, false);
  vorn::OutBuf err(stderr, false);
  int status = vorn::vorncod_main(argc, argv, fs, out, err);
  if (!out.close()) {
    err.write("vorncod: error writing standard output\n");
    status = 1;
  }
  err.close();
  return status;
}
