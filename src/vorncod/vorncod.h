// vorncod, the companion program of the assembler: it reads code files and
// shows their words as a source (dis) or writes them as memory images for
// simulators, FPGA block memories and programmers (image).
//
// The whole program is one call, over a file-system seam, so tests run it in
// memory like the assembler.
#pragma once

#include "io/filesystem.h"
#include "io/outbuf.h"

namespace vorn {

// Runs the command line; `out` is standard output, `err` standard error.
// Returns the exit status: 0 success, 1 a problem with a file (or memory
// that ran out: one line on `err`), 2 a wrong command line.
int vorncod_main(int argc, const char* const* argv, FileSystem& fs, OutBuf& out, OutBuf& err);

}  // namespace vorn
