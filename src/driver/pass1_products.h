// What the first pass produces for the rest of the run. Everything the first
// pass leaves behind lives here, so a first pass that runs as a trial (on
// worker threads) hands over its results by replacing this value whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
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

// The words and bytes of the lines the second pass need not assemble
// again, by the line's index among the pass's instruction and directive
// lines (Location::statement_lines). An entry holds what the line gives in
// its low 20 bits and a check of the line's text in the 12 above them,
// never all zero; 0: the second pass assembles the line (it gave a
// report in the first pass, used a symbol or local label not defined
// above it or a division by zero, breaks a range rule or would be warned
// about, is no instruction or data directive, or was checked on a
// worker). What the 20 bits hold: an instruction's word; for a data
// directive, bit 19 the section (1: data) and below it the word it puts
// into the text section or where its bytes start in `bytes` (their count
// first, in one byte). Only the first kMax lines are kept; the check
// makes a line that reads otherwise in the second pass (a source changed
// in between) be assembled again.
struct KeptWords {
  static constexpr size_t kMax = size_t{1} << 23;
  static constexpr uint32_t kDataSection = 1u << 19;
  std::vector<uint32_t> entries;
  std::vector<uint8_t> bytes;  // the bytes of data directives in the data section

  static uint32_t check(std::string_view line) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
    size_t n = line.size();
    uint64_t h = (n + 1) * 0x9E3779B97F4A7C15u;
    auto mix = [&h](uint64_t w) { h = (h ^ w) * 0xFF51AFD7ED558CCDu; };
    if (n >= 8) {
      // Whole words, then the last eight bytes (which may overlap them).
      const unsigned char* const last = p + n - 8;
      for (; p < last; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
      }
      uint64_t w;
      std::memcpy(&w, last, 8);
      mix(w);
    } else {
      uint64_t w = 0;
      for (size_t i = 0; i < n; ++i) w |= uint64_t{p[i]} << (8 * i);
      mix(w);
    }
    h ^= h >> 29;
    const uint32_t c = static_cast<uint32_t>(h >> 52);
    return c != 0 ? c : 1;
  }
  static uint32_t entry(uint32_t word, std::string_view line) { return check(line) << 20 | word; }
  // Keeps `entry` for line `index`; the lines between the last one kept
  // and it keep nothing (they are assembled again).
  void keep(uint64_t index, uint32_t entry) {
    if (entries.size() < index) entries.resize(index, 0);
    entries.push_back(entry);
  }
  // What was kept for line `index`, if its text is `line`.
  bool find(uint64_t index, std::string_view line, uint32_t& word) const {
    if (index >= entries.size()) return false;
    const uint32_t e = entries[index];
    if (e == 0 || e >> 20 != check(line)) return false;
    word = e & 0xFFFFF;
    return true;
  }
};

// The symbols, the checkpoints, and what the line input learnt (macros,
// .ifdef answers, included files, what each file gave); what .incbin read
// of each file (by name and range) and the names .assign gave a value to
// (a use of one above its first assignment is error 142 in the second pass
// too), and the words and bytes of the lines it could already assemble
// as the second pass will.
struct Pass1Products : InputRecord {
  SymbolTable symbols;
  std::vector<Checkpoint> checkpoints;
  KeptWords words;
  Fingerprints binaries;
  std::set<std::string> variable_names;
};

}  // namespace vorn
