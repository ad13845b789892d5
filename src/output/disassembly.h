// The disassembly of a code file: an assembly source that shows every text
// word as an instruction and every data byte as a .byte value, and that the
// assembler turns back into the same text and data records.
//
// Layout of the result:
//  - a comment line naming the code file;
//  - one ".set NAME, VALUE" line per constant;
//  - the text section: ".org" where the address does not simply continue,
//    the text labels on lines of their own at their addresses, and one
//    indented line per word: the instruction (or ".long" for a word that no
//    instruction gives), then a comment with the word address and the word.
//    Branch and jump targets and direct data addresses are written as label
//    names where a label has that value. Instructions of the DSP set only
//    stand between ".isa dsp" and ".isa base" lines;
//  - the data section: ".org" lines, data labels, and ".byte" lines;
//  - labels at addresses that hold no word or byte, each after an ".org".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/codefile_reader.h"

namespace vorn {

// What a debug-info file adds to a disassembly: labels beyond the code
// file's global ones (kind 'T' or 'D'; they replace the code file's
// labels), and comment lines to write before the word or byte at a byte
// offset of a record (an index into the code file's records; empty: none).
// A run of data bytes is cut where a comment stands.
struct DisassemblyNotes {
  std::vector<CodeSymbol> labels;
  std::function<std::string(size_t record, size_t offset)> before;
};

// `name` is the code file's name, used in the first comment line.
std::string disassemble(const CodeFile& file, const std::string& name, const DisassemblyNotes* notes = nullptr);

}  // namespace vorn
