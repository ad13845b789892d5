// vorncod: disassembles code files and writes memory images of them.
#include <cstdio>

#include "vorncod/vorncod.h"

int main(int argc, char** argv) {
  vorn::RealFileSystem fs;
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
