// Keyword tables and the exact, case-insensitive keyword search.
#include "lex/keywords.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace vorn {
namespace {

// An operand-format pattern: N characters, '1' at every allowed format code
// and '0' elsewhere, zero-terminated.
template <std::size_t N>
struct fmtpattern {
  char s[N + 1];
};

template <std::size_t N>
constexpr fmtpattern<N> pattern(std::initializer_list<int> formats) {
  fmtpattern<N> p{};
  for (std::size_t i = 0; i < N; ++i) p.s[i] = '0';
  p.s[N] = '\0';
  int prev = -1;
  for (int f : formats) {
    // Not a constant expression: a format list out of order or out of range
    // stops the build.
    if (f <= prev || f >= static_cast<int>(N)) throw "format codes must ascend and fit the pattern";
    p.s[f] = '1';
    prev = f;
  }
  return p;
}

// One static pattern string per distinct format list.
template <int... F>
constexpr fmtpattern<kMnemonicPatternLength> mnemonic_formats = pattern<kMnemonicPatternLength>({F...});
template <int... F>
constexpr fmtpattern<kDirectivePatternLength> directive_formats = pattern<kDirectivePatternLength>({F...});

constexpr int compare_names(const char* a, const char* b) {
  for (;; ++a, ++b) {
    signed char ca = static_cast<signed char>(*a), cb = static_cast<signed char>(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// What find_keyword relies on: names in strictly ascending byte order, all of
// them lower-case letters and digits, at most eight of them, and no token 0.
constexpr bool well_formed(const Keyword* t, int n) {
  for (int i = 0; i < n; ++i) {
    if (t[i].token == 0 || t[i].name[0] == 0 || t[i].key == 0) return false;
    for (const char* c = t[i].name; *c; ++c)
      if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))) return false;
    if (i > 0 && (compare_names(t[i - 1].name, t[i].name) >= 0 || t[i - 1].key >= t[i].key))
      return false;
  }
  return true;
}

}  // namespace

// Mnemonics of both instruction sets in name order: name, token, group,
// allowed operand formats. BOTH rows belong to the base and the DSP set,
// DSP rows to the DSP set only.
#define VORN_MNEMONICS(BOTH, DSP)                                      \
  BOTH("absl", 473, 3, 6, 7)                                           \
  BOTH("adcf", 462, 3, 6, 7)                                           \
  BOTH("addc", 463, 3, 7, 8)                                           \
  BOTH("addh", 464, 3, 11)                                             \
  DSP("addsd", 509, 3, 7, 8)                                           \
  BOTH("addt", 461, 3, 7, 8, 11)                                       \
  BOTH("andb", 458, 3, 7, 8, 11)                                       \
  BOTH("bral", 432, 2, 3)                                              \
  BOTH("brcr", 419, 2, 3, 4)                                           \
  BOTH("brge", 421, 2, 3, 4)                                           \
  BOTH("brgt", 429, 2, 3, 4)                                           \
  BOTH("brhi", 431, 2, 3, 4)                                           \
  BOTH("brlc", 417, 2, 3, 4)                                           \
  BOTH("brle", 428, 2, 3, 4)                                           \
  BOTH("brlo", 420, 2, 3, 4)                                           \
  BOTH("brls", 430, 2, 3, 4)                                           \
  BOTH("brnc", 418, 2, 3, 4)                                           \
  BOTH("brng", 425, 2, 3, 4)                                           \
  BOTH("brno", 422, 2, 3, 4)                                           \
  BOTH("brnz", 426, 2, 3, 4)                                           \
  BOTH("brof", 423, 2, 3, 4)                                           \
  BOTH("brps", 424, 2, 3, 4)                                           \
  BOTH("brzr", 427, 2, 3, 4)                                           \
  BOTH("btcl", 484, 3, 7, 8, 11, 12)                                   \
  BOTH("btst", 483, 3, 7, 8, 11, 12)                                   \
  BOTH("bttg", 485, 3, 7, 8, 11, 12)                                   \
  BOTH("btts", 486, 3, 7, 11)                                          \
  BOTH("clie", 434, 2, 0)                                              \
  DSP("clipd", 510, 3, 6, 7)                                           \
  DSP("clshd", 511, 3, 6, 7)                                           \
  DSP("clubd", 512, 3, 6, 7)                                           \
  BOTH("clzr", 471, 3, 6, 7)                                           \
  BOTH("cmpc", 469, 3, 7)                                              \
  BOTH("comp", 468, 3, 7, 11)                                          \
  BOTH("cpcf", 470, 3, 6)                                              \
  BOTH("invt", 472, 3, 6, 7)                                           \
  BOTH("iorb", 459, 3, 7, 8, 11)                                       \
  BOTH("jpsr", 411, 2, 0, 3)                                           \
  BOTH("jump", 410, 2, 0)                                              \
  BOTH("ldbt", 400, 1, 11, 16, 18, 20, 22, 24, 26, 28, 30)             \
  BOTH("ldsh", 401, 1, 11, 16, 18, 20, 22, 24, 26, 28, 30)             \
  DSP("macsd", 503, 3, 12, 32, 33, 34)                                 \
  DSP("massd", 502, 3, 12, 32, 33, 34)                                 \
  BOTH("mfdp", 481, 3, 6)                                              \
  BOTH("mfsr", 479, 3, 10)                                             \
  BOTH("mlcu", 454, 3, 11)                                             \
  BOTH("mlhs", 457, 3, 7, 8)                                           \
  DSP("mlhsd", 501, 3, 12, 32, 33, 34)                                 \
  BOTH("mlhu", 456, 3, 7, 8)                                           \
  DSP("mlnsd", 500, 3, 12, 32, 33, 34)                                 \
  BOTH("move", 477, 3, 7, 11)                                          \
  DSP("msasd", 507, 3, 12, 32, 33, 34)                                 \
  DSP("mshsd", 505, 3, 12, 32, 33, 34)                                 \
  DSP("msnsd", 504, 3, 12, 32, 33, 34)                                 \
  DSP("msssd", 506, 3, 12, 32, 33, 34)                                 \
  BOTH("mtdp", 482, 3, 6)                                              \
  BOTH("mtsr", 480, 3, 9, 13)                                          \
  BOTH("mult", 455, 3, 7, 8)                                           \
  BOTH("mvsr", 478, 3, 11)                                             \
  BOTH("negt", 474, 3, 6, 7)                                           \
  BOTH("rsie", 435, 2, 0)                                              \
  BOTH("rspc", 416, 2, 0)                                              \
  BOTH("rtir", 413, 2, 0)                                              \
  BOTH("rtsr", 412, 2, 0)                                              \
  BOTH("sbcf", 467, 3, 6, 7)                                           \
  BOTH("scie", 436, 2, 0)                                              \
  BOTH("shlf", 452, 3, 7, 8, 11, 12)                                   \
  BOTH("shlz", 450, 3, 7, 8, 11, 12)                                   \
  BOTH("shrs", 453, 3, 7, 8, 11, 12)                                   \
  BOTH("shru", 451, 3, 7, 8, 11, 12)                                   \
  BOTH("stbt", 402, 1, 15, 17, 19, 21, 23, 25, 27, 29, 31)             \
  BOTH("stie", 433, 2, 0)                                              \
  BOTH("stop", 414, 2, 0)                                              \
  BOTH("stsh", 403, 1, 15, 17, 19, 21, 23, 25, 27, 29, 31)             \
  BOTH("subc", 466, 3, 7, 8)                                           \
  BOTH("subf", 465, 3, 7, 8, 11)                                       \
  DSP("subsd", 508, 3, 7, 8)                                           \
  BOTH("svpc", 415, 2, 0)                                              \
  BOTH("sxbt", 475, 2, 6, 7)                                           \
  BOTH("sxsh", 476, 2, 6, 7)                                           \
  BOTH("xorb", 460, 3, 7, 8, 11)

// Register names and operand keywords of both sets in name order.
#define VORN_REGISTERS(BOTH, DSP)                                      \
  DSP("ae0", 724) DSP("ae1", 725) DSP("ae2", 726) DSP("ae3", 727)      \
  BOTH("base", 732) BOTH("cc", 716) BOTH("cs", 717) BOTH("dsp", 733)   \
  DSP("ep", 719) BOTH("f", 748) BOTH("ia", 729) BOTH("id", 731)        \
  BOTH("lc", 718)                                                      \
  BOTH("r0", 700) BOTH("r1", 701) BOTH("r2", 702) BOTH("r3", 703)      \
  BOTH("r4", 704) BOTH("r5", 705) BOTH("r6", 706) BOTH("r7", 707)      \
  BOTH("r8", 708) BOTH("r9", 709) BOTH("ra", 710) BOTH("rb", 711)      \
  BOTH("rc", 712) BOTH("rd", 713) BOTH("re", 714) BOTH("rf", 715)      \
  BOTH("sa", 728) BOTH("t", 749) BOTH("ta", 730)                       \
  BOTH("u0", 720) DSP("u1", 721) DSP("u2", 722) DSP("u3", 723)

#define VORN_MNEMONIC(name, token, group, ...) {mnemonic_formats<__VA_ARGS__>.s, name, token, group},
#define VORN_REGISTER(name, token) {nullptr, name, token, 0},
#define VORN_SKIP(...)

constexpr Keyword kBaseMnemonics[] = {VORN_MNEMONICS(VORN_MNEMONIC, VORN_SKIP)};
constexpr Keyword kDspMnemonics[] = {VORN_MNEMONICS(VORN_MNEMONIC, VORN_MNEMONIC)};
constexpr Keyword kBaseRegisters[] = {VORN_REGISTERS(VORN_REGISTER, VORN_SKIP)};
constexpr Keyword kDspRegisters[] = {VORN_REGISTERS(VORN_REGISTER, VORN_REGISTER)};

#undef VORN_SKIP
#undef VORN_REGISTER
#undef VORN_MNEMONIC
#undef VORN_REGISTERS
#undef VORN_MNEMONICS

// Directives (written with a leading "." in the source), in name order.
// The macro, conditional and repetition directives are carried out by the
// expansion layer of the line loop, which reads their operands itself;
// their patterns say what the operand parser would see. .assert, .assign,
// .incbin and .warning read their operands themselves too (a text after an
// expression, a name that is no use of a value).
constexpr Keyword kDirectives[] = {
    {directive_formats<3>.s, "adrofs", 692, 0},
    {directive_formats<2>.s, "ascii", 688, 0},
    {directive_formats<2>.s, "asciz", 689, 0},
    {directive_formats<>.s, "assert", 695, 0},
    {directive_formats<>.s, "assign", 694, 0},
    {directive_formats<1, 3, 5>.s, "byte", 685, 0},
    {directive_formats<0>.s, "data", 681, 0},
    {directive_formats<3>.s, "elif", 764, 0},
    {directive_formats<0>.s, "else", 765, 0},
    {directive_formats<0>.s, "endif", 766, 0},
    {directive_formats<0>.s, "endm", 761, 0},
    {directive_formats<0>.s, "endr", 771, 0},
    {directive_formats<2>.s, "error", 772, 0},
    {directive_formats<0>.s, "exitm", 762, 0},
    {directive_formats<3>.s, "if", 763, 0},
    {directive_formats<3>.s, "ifdef", 767, 0},
    {directive_formats<3>.s, "ifndef", 768, 0},
    {directive_formats<>.s, "incbin", 697, 0},
    {directive_formats<2>.s, "include", 683, 0},
    {directive_formats<>.s, "irp", 770, 0},
    {directive_formats<2, 6>.s, "isa", 684, 0},
    {directive_formats<1, 3, 5>.s, "long", 687, 0},
    {directive_formats<>.s, "macro", 760, 0},
    {directive_formats<3>.s, "org", 682, 0},
    {directive_formats<3>.s, "p2align", 691, 0},
    {directive_formats<3>.s, "rept", 769, 0},
    {directive_formats<5>.s, "set", 690, 0},
    {directive_formats<1, 3, 5>.s, "short", 686, 0},
    {directive_formats<3, 5>.s, "space", 693, 0},
    {directive_formats<0>.s, "text", 680, 0},
    {directive_formats<2>.s, "warning", 696, 0},
};

template <std::size_t N>
constexpr int entries(const Keyword (&)[N]) {
  return static_cast<int>(N);
}

static_assert(entries(kBaseMnemonics) == kBaseMnemonicCount && well_formed(kBaseMnemonics, kBaseMnemonicCount));
static_assert(entries(kDspMnemonics) == kDspMnemonicCount && well_formed(kDspMnemonics, kDspMnemonicCount));
static_assert(entries(kDirectives) == kDirectiveCount && well_formed(kDirectives, kDirectiveCount));
static_assert(entries(kBaseRegisters) == kBaseRegisterCount && well_formed(kBaseRegisters, kBaseRegisterCount));
static_assert(entries(kDspRegisters) == kDspRegisterCount && well_formed(kDspRegisters, kDspRegisterCount));

// A hash index of each whole keyword table, built at compile time: the
// entry of key k is found from slot key_slot(k) on (open addressing, -1 an
// empty slot). It finds what the binary search finds; find_keyword uses it when
// asked for all entries of one of the tables above.
constexpr int kIndexSlots = 256;

constexpr unsigned key_slot(uint64_t k) {
  return static_cast<unsigned>((k * 0x9E3779B97F4A7C15u) >> 56);
}

template <std::size_t N>
constexpr std::array<int8_t, kIndexSlots> key_index(const Keyword (&t)[N]) {
  static_assert(N < 128 && 2 * N <= kIndexSlots);
  std::array<int8_t, kIndexSlots> slots{};
  for (int8_t& s : slots) s = -1;
  for (std::size_t i = 0; i < N; ++i) {
    unsigned h = key_slot(t[i].key);
    while (slots[h] >= 0) h = (h + 1) % kIndexSlots;
    slots[h] = static_cast<int8_t>(i);
  }
  return slots;
}

struct TableIndex {
  const Keyword* table;
  int count;
  std::array<int8_t, kIndexSlots> slots;
};

// In the order of how often the scanner asks: registers, mnemonics, directives.
constexpr TableIndex kTableIndex[] = {
    {kBaseRegisters, kBaseRegisterCount, key_index(kBaseRegisters)},
    {kDspRegisters, kDspRegisterCount, key_index(kDspRegisters)},
    {kBaseMnemonics, kBaseMnemonicCount, key_index(kBaseMnemonics)},
    {kDspMnemonics, kDspMnemonicCount, key_index(kDspMnemonics)},
    {kDirectives, kDirectiveCount, key_index(kDirectives)},
};

int find_keyword(const Keyword* table, const char* key, int count, const Keyword** keyword_found) {
  // The key folded to lower case, as a keyword key. A byte of the upper
  // half or one that folds to 0 occurs in no keyword, and no keyword is
  // longer than eight characters: such a key cannot be found.
  uint64_t k = 0;
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(key); *p != 0; ++p, ++n) {
    if (n == 8 || *p >= 128 || kKeywordFold[*p] == 0) return 0;
    k = k << 8 | kKeywordFold[*p];
  }
  if (n == 0 || count <= 0) return 0;
  k <<= 8 * (8 - n);
  for (const TableIndex& ix : kTableIndex) {
    if (ix.table != table || ix.count != count) continue;
    for (unsigned h = key_slot(k);; h = (h + 1) % kIndexSlots) {
      const int i = ix.slots[h];
      if (i < 0) return 0;
      if (table[i].key == k) {
        *keyword_found = &table[i];
        return table[i].token;
      }
    }
  }
  // Any other table, or part of one: binary search for the first entry
  // whose key is not below k, which is always within [first, first + len].
  const Keyword* first = table;
  int len = count;
  while (len > 1) {
    const int half = len / 2;
    first = first[half].key < k ? first + half : first;
    len -= half;
  }
  if (first->key < k) ++first;
  if (first == table + count || first->key != k) return 0;
  *keyword_found = first;
  return first->token;
}

}  // namespace vorn
