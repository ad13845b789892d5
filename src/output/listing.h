// The human-readable parts of the log file: one listing line (or, for data,
// one row per 16-bit data word) for every source line of the second pass,
// the label listing and the statistics.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/outbuf.h"
#include "output/code_sink.h"
#include "symbols/symtab.h"

namespace vorn {

// What the listing shows for one source line.
struct ListedLine {
  enum class Code : uint8_t {
    none,   // comments, labels, directives: seven blanks
    word,   // an instruction word (or a data line's word in the text section)
    bytes,  // the data bytes of a data line in the data section
  };
  Section section = Section::text;
  uint32_t address = 0;     // the list address
  Code code = Code::none;
  uint32_t word = 0;
  const uint8_t* bytes = nullptr;
  uint32_t byte_count = 0;
  std::string_view source;  // the line as read, up to its end mark
  bool expanded = false;    // produced by a macro expansion or a repetition: marked '+' in column 13
  // A line that fills a block (.space, .incbin): how many words (text) or
  // bytes (data) it holds, on a line of its own after the first row, and
  // whether they were read from a file.
  uint32_t block_count = 0;
  bool block_included = false;
  bool block = false;
};

// "T%04X " or "D%04X " (data addresses rounded down to even), the code
// field, the source line. Data bytes take a row per 16-bit word, the byte
// at the odd address on the left. A line an expansion produced has a '+'
// in column 13, the last one before the source. A block's line is followed
// by "; N words" or "; N bytes" (and " included" for a file's) under the
// source column.
void list_line(OutBuf& log, const ListedLine& line);

// The global and local labels in the order of their definition.
void list_labels(OutBuf& log, const SymbolTable& symbols);

struct Statistics {
  int32_t text_words = 0;  // words stored in the second pass
  int32_t data_bytes = 0;  // bytes produced in the second pass (wraps)
};

void print_statistics(OutBuf& log, const Statistics& stats, int32_t symbols);

}  // namespace vorn
