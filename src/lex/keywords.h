// Keyword tables: mnemonics of both instruction sets, directives, registers.
// Every table is sorted by name (byte order) for the binary search of findkey.
#pragma once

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

struct keyentry {
  constexpr keyentry(const char* pattern_, const char* name_, int32_t token_, int32_t cls_)
      : pattern(pattern_), name(name_), token(token_), cls(cls_), key(keyword_key(name_)) {}

  const char* pattern;  // operand-format pattern ('1' = format allowed), or null
  const char* name;     // lower case
  int32_t token;
  int32_t cls;          // mnemonic group 1..3; 0 for directives and registers
  uint64_t key;         // keyword_key(name)
};

extern const keyentry InstKeysBase[];
extern const keyentry InstKeysDsp[];
extern const keyentry DrtvKeys[];
extern const keyentry RegKeysBase[];
extern const keyentry RegKeysDsp[];
constexpr int InstKwnBase = 68;
constexpr int InstKwnDsp = 81;
constexpr int DrtvKwn = 13;
constexpr int RegKwnBase = 28;
constexpr int RegKwnDsp = 36;
// Length of the operand-format patterns: one position per format code.
constexpr int kInstPatternLen = 36;
constexpr int kDrtvPatternLen = 30;

// Case-folding table of keyword lookup (folds to lower case).
extern const unsigned char l2u_tt[128];

// Exact, case-insensitive search of `key` among the first `count` entries of
// `table` (names of at most eight characters): a hash index for each whole
// table above, a binary search otherwise. Returns the token and sets *lkwp
// to the entry on a hit; returns 0 and leaves *lkwp unchanged otherwise.
int findkey(const keyentry* table, const char* key, int count, const keyentry** lkwp);

}  // namespace vorn
