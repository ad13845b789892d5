// Keyword tables: mnemonics of both instruction sets, directives, registers.
// Every table is sorted by name (byte order) for the binary search of findkey.
#pragma once

#include <cstdint>

namespace vorn {

struct keyentry {
  const char* pattern;  // operand-format pattern ('1' = format allowed), or null
  const char* name;     // lower case
  int32_t token;
  int32_t cls;          // mnemonic group 1..3; 0 for directives and registers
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

// Case-folding table of keyword lookup (folds to lower case).
extern const unsigned char l2u_tt[128];

// Exact, case-insensitive binary search of `key` among the first `count`
// entries of `table`. Returns the token and sets *lkwp to the entry on a hit;
// returns 0 and leaves *lkwp unchanged otherwise.
int findkey(const keyentry* table, const char* key, int count, const keyentry** lkwp);

}  // namespace vorn
