// Where the assembly stands between two lines: the location counters, the
// section, the instruction set, the local-label counts and the variables. With the line
// input's state it is everything one line hands on to the next; a part of
// the second pass assembled on its own starts from such a value, so these
// structs are the real storage of that state, not a copy of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expand/line_input.h"
#include "output/code_sink.h"

namespace vorn {

enum class InstructionSet : uint8_t { base = 0, dsp = 1 };

// A variable of .assign and the value its latest assignment gave it.
struct Variable {
  std::string name;
  int32_t value = 0;
  bool operator==(const Variable&) const = default;
};

struct Location {
  uint32_t text_address = 0;       // next text word, 0..65535
  uint32_t data_address = 0;       // next data byte; labels and the listing use its low 16 bits
  int32_t local_label_counts[10] = {};  // definitions met so far of each local-label digit
  Section section = Section::text;
  InstructionSet isa = InstructionSet::base;
  bool origin_seen = false;        // an origin directive has been met in this pass
  // Since the section's region began (the start of the pass, or its last
  // origin): the text counter has wrapped past 0xFFFF, and whether that or
  // a data byte above 0xFFFF has been reported.
  bool text_wrapped = false;
  bool text_overflow_reported = false;
  bool data_overflow_reported = false;
  // The variables assigned so far, in the order of their first assignment,
  // and how many labels and constants the lines so far have defined (for
  // defined(NAME) in the second pass, which has every symbol in its table).
  std::vector<Variable> variables;
  uint32_t symbols_defined = 0;
  // Instruction and directive lines met so far in this pass: the index of
  // the next one among them, under which the first pass keeps its word or
  // bytes (Pass1Products::words).
  uint64_t statement_lines = 0;
  uint32_t address() const { return section == Section::data ? data_address : text_address; }
  bool operator==(const Location&) const = default;
};

// Everything one line of the main source hands on to the next: the
// assembly's location and what the line input carries.
struct PassState {
  Location location;
  InputState input;
  bool operator==(const PassState&) const = default;
};

}  // namespace vorn
