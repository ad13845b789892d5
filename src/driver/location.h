// Where the assembly stands between two lines: everything one line hands on
// to the next. A part of the second pass assembled on its own starts from
// such a value, so this struct is the real storage of that state, not a
// copy of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/code_sink.h"

namespace vorn {

enum class InstructionSet : uint8_t { base = 0, dsp = 1 };

// An open conditional group (.if ... .endif).
struct ConditionalGroup {
  uint32_t frame = 0;         // the source frame that opened it
  uint32_t line = 0;          // the line of its .if
  bool active = false;        // the lines of the branch in force are assembled
  bool taken = false;         // a branch has been taken
  bool else_seen = false;
  bool parent_active = true;  // the group stands in lines that are assembled
  bool operator==(const ConditionalGroup&) const = default;
};

// A variable of .assign and the value its latest assignment gave it.
struct Variable {
  std::string name;
  int32_t value = 0;
  bool operator==(const Variable&) const = default;
};

struct Location {
  uint32_t line = 0;               // number of the last line read in the file being read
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
  // The expansion layer: the open conditional groups, the macro expansions
  // made so far (\@), the lines expansions have produced, and the
  // .ifdef / .ifndef answers given so far.
  std::vector<ConditionalGroup> conditions;
  uint32_t expansions = 0;
  uint64_t expanded_lines = 0;
  uint32_t definedness_asked = 0;
  // The variables assigned so far, in the order of their first assignment,
  // and how many labels and constants the lines so far have defined (for
  // defined(NAME) in the second pass, which has every symbol in its table).
  std::vector<Variable> variables;
  uint32_t symbols_defined = 0;

  uint32_t address() const { return section == Section::data ? data_address : text_address; }
  bool operator==(const Location&) const = default;
};

}  // namespace vorn
