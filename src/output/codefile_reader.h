// Reading a code file back: its text and data records and its symbol lines.
//
// The reader accepts what the code-file writer writes ("T-"/"D-" records
// with an 8-digit hexadecimal byte address, a decimal byte count 1..16 and
// that many two-digit hexadecimal bytes; "S-" lines with an 8-digit value, a
// kind letter T, D or C and a name). Blanks between the pieces may be one or
// more, hexadecimal digits of either case, a line may end in CR LF, and
// empty lines are skipped; anything else is a bad record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct CodeRecord {
  int line = 0;                 // line of the code file, from 1
  bool text = true;             // "T-" (text) or "D-" (data)
  uint32_t address = 0;         // byte address of the first byte
  std::vector<uint8_t> bytes;   // 1..16 bytes; text records hold whole words
};

struct CodeSymbol {
  int line = 0;
  char kind = 'T';              // T text label, D data label, C constant
  uint32_t value = 0;           // word address for T, byte address for D
  std::string name;
};

struct CodeFile {
  std::vector<CodeRecord> records;   // in file order
  std::vector<CodeSymbol> symbols;   // in file order
};

// A problem found in a code file, tied to one of its lines.
struct CodeFileError {
  int line = 0;
  std::string message;          // e.g. "bad record: byte count 17 is not 1..16"
  // Records that write one address twice: the line of the first and the
  // byte offset in each record of the cell written twice.
  int first_line = 0;
  size_t first_offset = 0;
  size_t offset = 0;
};

// Reads `text` into `out`; returns the first problem, or nothing.
std::optional<CodeFileError> read_code_file(std::string_view text, CodeFile& out);

// The 32-bit text word at byte `offset` of a text record (least significant
// byte first).
inline uint32_t record_word(const CodeRecord& r, size_t offset) {
  return static_cast<uint32_t>(r.bytes[offset]) | static_cast<uint32_t>(r.bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(r.bytes[offset + 2]) << 16 | static_cast<uint32_t>(r.bytes[offset + 3]) << 24;
}

}  // namespace vorn
