// vornasm: assembles one source file into a log file and a code file.
#include <cstdio>

#include "driver/assembler.h"

int main(int argc, char** argv) {
  vorn::RealFileSystem fs;
  vorn::OutBuf console(stdout, false);
  vorn::Assembler assembler(fs, console);
  return assembler.main(argc, argv);
}
