// What the first pass produces for the rest of the run. Everything the first
// pass leaves behind lives here, so a first pass that runs as a trial (on
// worker threads) hands over its results by replacing this value whole.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/location.h"
#include "expand/macros.h"
#include "io/source_reader.h"
#include "symbols/symtab.h"

namespace vorn {

// A place in the main source where a part of the second pass may start.
struct Checkpoint {
  uint64_t offset = 0;  // stream position of the line
  Location state;       // the state the first pass had before reading it
};

// What was read of each file, by the name it was opened under.
using Fingerprints = std::map<std::string, Fingerprint>;

struct Pass1Products {
  SymbolTable symbols;
  std::vector<Checkpoint> checkpoints;
  std::vector<std::string> included;  // every file opened by .include or .incbin
  Fingerprints fingerprints;          // of every file read to its end
  Fingerprints binaries;              // of what .incbin read of each file
  MacroTable macros;                  // every macro defined
  // The answers of .ifdef and .ifndef in order: whether the name was
  // defined above the line. The second pass, which knows every symbol,
  // gives the same answers from here.
  std::vector<uint8_t> definedness;
  // The names .assign gave a value to: a use of one before its first
  // assignment is error 142 in the second pass too.
  std::set<std::string> variable_names;
};

}  // namespace vorn
