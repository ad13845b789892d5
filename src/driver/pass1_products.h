// What the first pass produces for the rest of the run. Everything the first
// pass leaves behind lives here, so a first pass that runs as a trial (on
// worker threads) hands over its results by replacing this value whole.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "driver/location.h"
#include "expand/line_input.h"
#include "io/source_reader.h"
#include "symbols/symtab.h"

namespace vorn {

// A place in the main source where a part of the second pass may start.
struct Checkpoint {
  uint64_t offset = 0;  // stream position of the line
  PassState state;      // the state the first pass had before reading it
};

// The symbols, the checkpoints, and what the line input learnt (macros,
// .ifdef answers, included files, what each file gave); what .incbin read
// of each file (by name and range) and the names .assign gave a value to
// (a use of one above its first assignment is error 142 in the second pass
// too).
struct Pass1Products : InputRecord {
  SymbolTable symbols;
  std::vector<Checkpoint> checkpoints;
  Fingerprints binaries;
  std::set<std::string> variable_names;
};

}  // namespace vorn
