// Keyword tables: mnemonics of both instruction sets, directives, registers.
// Every table is sorted by name (byte order) for the binary search of find_keyword.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

// The search key of a keyword name: its bytes, the first one most
// significant, padded with zero bytes to eight, so that keys compare as the
// names do byte by byte; 0 for an empty name or one longer than eight.
constexpr uint64_t keyword_key(const char* name) {
  uint64_t k = 0;
  int n = 0;
  for (; name[n] != '\0'; ++n) {
    if (n == 8) return 0;
    k = k << 8 | static_cast<unsigned char>(name[n]);
  }
  return n == 0 ? 0 : k << (8 * (8 - n));
}

// A keyword: its name and token. Which operand formats it accepts is not a
// matter of its name: the format check (encode/format_check.h) answers it
// from the encoding rows of a mnemonic and the operand rules of a directive.
struct Keyword {
  constexpr Keyword(const char* name_, int32_t token_, int32_t group_ = 0)
      : name(name_), token(token_), group(group_), key(keyword_key(name_)) {}

  const char* name;     // lower case
  int32_t token;
  int32_t group;        // mnemonic group 1..3; 0 for directives and registers
  uint64_t key;         // keyword_key(name)
};

extern const Keyword kBaseMnemonics[];
extern const Keyword kDspMnemonics[];
extern const Keyword kDirectives[];
extern const Keyword kBaseRegisters[];
extern const Keyword kDspRegisters[];
constexpr int kBaseMnemonicCount = 68;
constexpr int kDspMnemonicCount = 81;
constexpr int kDirectiveCount = 31;
constexpr int kBaseRegisterCount = 28;
constexpr int kDspRegisterCount = 36;

// Case-folding table of keyword lookup (folds to lower case).
extern const unsigned char kKeywordFold[128];

// Exact, case-insensitive search of `key` among the first `count` entries of
// `table` (names of at most eight characters): a hash index for each whole
// table above (one slot to look at), a binary search otherwise. Returns the token and sets *keyword_found
// to the entry on a hit; returns 0 and leaves *keyword_found unchanged otherwise.
int find_keyword(const Keyword* table, const char* key, int count, const Keyword** keyword_found);
// The same for a key already made (keyword_key of the name folded to lower
// case; 0 for one that is no keyword): a perfect hash for each whole table
// above, a binary search otherwise.
int find_keyword_key(const Keyword* table, int count, uint64_t key, const Keyword** keyword_found);

// The perfect hash of one whole keyword table, made at compile time: the
// key times the multiplier, shifted, is the slot of the only entry it can
// be.
struct KeywordIndex {
  static constexpr int kMaxSlotBits = 11;
  static constexpr int kMaxSlots = 1 << kMaxSlotBits;
  uint64_t multiplier = 0;  // 0: none found (the build stops)
  int shift = 64;           // 64 minus the number of slot bits
  std::array<int8_t, kMaxSlots> slots{};  // entry of each slot, -1 for none

  constexpr unsigned slot(uint64_t k) const { return static_cast<unsigned>((k * multiplier) >> shift); }
  // find_keyword_key in the table this index was made for.
  int find(const Keyword* table, uint64_t k, const Keyword** keyword_found) const {
    const int i = slots[slot(k)];
    if (i < 0 || k == 0 || table[i].key != k) return 0;
    *keyword_found = &table[i];
    return table[i].token;
  }
};
// The index of the first `count` entries of `table`: null unless they are
// one of the tables above, whole.
const KeywordIndex* keyword_index(const Keyword* table, int count);

}  // namespace vorn
