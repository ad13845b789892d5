// Memory images of one section of a code file, for simulators, FPGA block
// memories and programmers.
//
// The text memory is 65536 words of 20 bits (a text record's byte address
// is its word address times 4, four bytes per word, least significant
// first); the data memory is 65536 bytes. Building an image checks that
// every record lies inside its memory (text records on a word boundary) and
// that no address is written twice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/codefile_reader.h"

namespace vorn {

enum class ImageFormat { readmemh, mif, ihex, bin };

// Format by name ("readmemh", "mif", "ihex", "bin"), or nothing.
std::optional<ImageFormat> image_format(const std::string& name);

struct SectionImage {
  static constexpr uint32_t kCells = 65536;
  bool text = true;
  std::vector<uint32_t> value;  // per cell: the 32-bit text word or the data byte
  std::vector<int> line;        // per cell: the code-file line that wrote it, 0 for none
  std::vector<uint32_t> offset; // per cell: the byte offset in that line's record
  uint32_t lowest = 0;          // lowest and highest written cell (when not empty)
  uint32_t highest = 0;
  bool empty = true;
};

// Collects the text (or data) records of `file`; reports a record that leaves
// the memory, a text record off a word boundary and an address written twice.
std::optional<CodeFileError> build_section(const CodeFile& file, bool text, SectionImage& out);

// Writes the image in `format` to `out`:
//  readmemh  one word (5 hex digits; data: 2) per line, "@address" lines
//            before the first cell and wherever the address jumps;
//  mif       WIDTH/DEPTH header, hexadecimal radices, one "address : data;"
//            line per cell, the gaps as zero ranges;
//  ihex      Intel HEX of the bytes (text: 4 per word, least significant
//            first, at byte address word x 4), data records of up to 16
//            bytes, extended linear address records, end-of-file record;
//  bin       the bytes from the lowest written address to the highest, gaps
//            filled with zeros.
// readmemh and mif hold 20-bit words: a text word with bits above bit 19
// (a data directive in the text section) is reported.
std::optional<CodeFileError> write_image(const SectionImage& image, ImageFormat format, std::string& out);

}  // namespace vorn
