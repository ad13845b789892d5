// Keyword tables and the exact, case-insensitive keyword search.
#include "lex/keywords.h"

#include <array>
#include <cstddef>

#include "lex/tokens.h"

namespace vorn {
namespace {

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

// Mnemonics of both instruction sets in name order: name (its token is
// mn_NAME) and group. BOTH rows belong to the base and the DSP set, DSP rows
// to the DSP set only.
#define VORN_MNEMONICS(BOTH, DSP)                                      \
  BOTH(absl, 3)                                                        \
  BOTH(adcf, 3)                                                        \
  BOTH(addc, 3)                                                        \
  BOTH(addh, 3)                                                        \
  DSP(addsd, 3)                                                        \
  BOTH(addt, 3)                                                        \
  BOTH(andb, 3)                                                        \
  BOTH(bral, 2)                                                        \
  BOTH(brcr, 2)                                                        \
  BOTH(brge, 2)                                                        \
  BOTH(brgt, 2)                                                        \
  BOTH(brhi, 2)                                                        \
  BOTH(brlc, 2)                                                        \
  BOTH(brle, 2)                                                        \
  BOTH(brlo, 2)                                                        \
  BOTH(brls, 2)                                                        \
  BOTH(brnc, 2)                                                        \
  BOTH(brng, 2)                                                        \
  BOTH(brno, 2)                                                        \
  BOTH(brnz, 2)                                                        \
  BOTH(brof, 2)                                                        \
  BOTH(brps, 2)                                                        \
  BOTH(brzr, 2)                                                        \
  BOTH(btcl, 3)                                                        \
  BOTH(btst, 3)                                                        \
  BOTH(bttg, 3)                                                        \
  BOTH(btts, 3)                                                        \
  BOTH(clie, 2)                                                        \
  DSP(clipd, 3)                                                        \
  DSP(clshd, 3)                                                        \
  DSP(clubd, 3)                                                        \
  BOTH(clzr, 3)                                                        \
  BOTH(cmpc, 3)                                                        \
  BOTH(comp, 3)                                                        \
  BOTH(cpcf, 3)                                                        \
  BOTH(invt, 3)                                                        \
  BOTH(iorb, 3)                                                        \
  BOTH(jpsr, 2)                                                        \
  BOTH(jump, 2)                                                        \
  BOTH(ldbt, 1)                                                        \
  BOTH(ldsh, 1)                                                        \
  DSP(macsd, 3)                                                        \
  DSP(massd, 3)                                                        \
  BOTH(mfdp, 3)                                                        \
  BOTH(mfsr, 3)                                                        \
  BOTH(mlcu, 3)                                                        \
  BOTH(mlhs, 3)                                                        \
  DSP(mlhsd, 3)                                                        \
  BOTH(mlhu, 3)                                                        \
  DSP(mlnsd, 3)                                                        \
  BOTH(move, 3)                                                        \
  DSP(msasd, 3)                                                        \
  DSP(mshsd, 3)                                                        \
  DSP(msnsd, 3)                                                        \
  DSP(msssd, 3)                                                        \
  BOTH(mtdp, 3)                                                        \
  BOTH(mtsr, 3)                                                        \
  BOTH(mult, 3)                                                        \
  BOTH(mvsr, 3)                                                        \
  BOTH(negt, 3)                                                        \
  BOTH(rsie, 2)                                                        \
  BOTH(rspc, 2)                                                        \
  BOTH(rtir, 2)                                                        \
  BOTH(rtsr, 2)                                                        \
  BOTH(sbcf, 3)                                                        \
  BOTH(scie, 2)                                                        \
  BOTH(shlf, 3)                                                        \
  BOTH(shlz, 3)                                                        \
  BOTH(shrs, 3)                                                        \
  BOTH(shru, 3)                                                        \
  BOTH(stbt, 1)                                                        \
  BOTH(stie, 2)                                                        \
  BOTH(stop, 2)                                                        \
  BOTH(stsh, 1)                                                        \
  BOTH(subc, 3)                                                        \
  BOTH(subf, 3)                                                        \
  DSP(subsd, 3)                                                        \
  BOTH(svpc, 2)                                                        \
  BOTH(sxbt, 2)                                                        \
  BOTH(sxsh, 2)                                                        \
  BOTH(xorb, 3)

// Register names and operand keywords of both sets in name order (the token
// of NAME is tok_NAME).
#define VORN_REGISTERS(BOTH, DSP)                                      \
  DSP(ae0) DSP(ae1) DSP(ae2) DSP(ae3)                                  \
  BOTH(base) BOTH(cc) BOTH(cs) BOTH(dsp)                               \
  DSP(ep) BOTH(f) BOTH(ia) BOTH(id)                                    \
  BOTH(lc)                                                             \
  BOTH(r0) BOTH(r1) BOTH(r2) BOTH(r3)                                  \
  BOTH(r4) BOTH(r5) BOTH(r6) BOTH(r7)                                  \
  BOTH(r8) BOTH(r9) BOTH(ra) BOTH(rb)                                  \
  BOTH(rc) BOTH(rd) BOTH(re) BOTH(rf)                                  \
  BOTH(sa) BOTH(t) BOTH(ta)                                            \
  BOTH(u0) DSP(u1) DSP(u2) DSP(u3)

#define VORN_MNEMONIC(name, group) {#name, mn_##name, group},
#define VORN_REGISTER(name) {#name, tok_##name},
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
constexpr Keyword kDirectives[] = {
    {"adrofs", tok_adrofs},
    {"ascii", tok_ascii},
    {"asciz", tok_asciz},
    {"assert", tok_assert},
    {"assign", tok_assign},
    {"byte", tok_byte},
    {"data", tok_data},
    {"elif", tok_elif},
    {"else", tok_else},
    {"endif", tok_endif},
    {"endm", tok_endm},
    {"endr", tok_endr},
    {"error", tok_error_directive},
    {"exitm", tok_exitm},
    {"if", tok_if},
    {"ifdef", tok_ifdef},
    {"ifndef", tok_ifndef},
    {"incbin", tok_incbin},
    {"include", tok_include},
    {"irp", tok_irp},
    {"isa", tok_isa},
    {"long", tok_long},
    {"macro", tok_macro},
    {"org", tok_org},
    {"p2align", tok_p2align},
    {"rept", tok_rept},
    {"set", tok_set},
    {"short", tok_short},
    {"space", tok_space},
    {"text", tok_text},
    {"warning", tok_warning},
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

namespace {

// A perfect hash of each whole keyword table, built at compile time: the
// multiplier of each table is the first of a fixed sequence that gives all
// of its keys different slots, so a key has one slot to look at and one
// comparison tells whether it is the keyword there (KeywordIndex).

// The multipliers tried, in order: odd numbers from a 64-bit mixing sequence.
constexpr uint64_t candidate_multiplier(uint64_t i) {
  uint64_t z = (i + 1) * 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return (z ^ (z >> 31)) | 1;
}

// The first multiplier that gives every key of the table a slot of its own,
// in a power of two of slots at least eight times the keys (where about
// one multiplier in thirty does; more slots if none of the first does).
template <std::size_t N>
constexpr KeywordIndex perfect_index(const Keyword (&t)[N]) {
  static_assert(N < 128 && N <= KeywordIndex::kMaxSlots);
  KeywordIndex ix;
  for (int8_t& s : ix.slots) s = -1;
  int first_bits = 1;
  while ((std::size_t{1} << first_bits) < 8 * N) ++first_bits;
  for (int bits = first_bits; bits <= KeywordIndex::kMaxSlotBits; ++bits) {
    ix.shift = 64 - bits;
    for (uint64_t i = 0; i < 2048; ++i) {
      ix.multiplier = candidate_multiplier(i);
      std::size_t placed = 0;
      while (placed < N && ix.slots[ix.slot(t[placed].key)] < 0) {
        ix.slots[ix.slot(t[placed].key)] = static_cast<int8_t>(placed);
        ++placed;
      }
      if (placed == N) return ix;
      for (std::size_t e = 0; e < placed; ++e) ix.slots[ix.slot(t[e].key)] = -1;
    }
  }
  ix.multiplier = 0;
  return ix;
}

struct TableIndex {
  const Keyword* table;
  int count;
  KeywordIndex index;
};

// In the order of how often the scanner asks: registers, mnemonics, directives.
constexpr TableIndex kTableIndex[] = {
    {kBaseRegisters, kBaseRegisterCount, perfect_index(kBaseRegisters)},
    {kDspRegisters, kDspRegisterCount, perfect_index(kDspRegisters)},
    {kBaseMnemonics, kBaseMnemonicCount, perfect_index(kBaseMnemonics)},
    {kDspMnemonics, kDspMnemonicCount, perfect_index(kDspMnemonics)},
    {kDirectives, kDirectiveCount, perfect_index(kDirectives)},
};
static_assert([] {
  for (const TableIndex& t : kTableIndex)
    if (t.index.multiplier == 0) return false;
  return true;
}(), "a keyword table without a perfect hash: try more multipliers or more slots");

}  // namespace

const KeywordIndex* keyword_index(const Keyword* table, int count) {
  for (const TableIndex& ix : kTableIndex)
    if (ix.table == table && ix.count == count) return &ix.index;
  return nullptr;
}

int find_keyword_key(const Keyword* table, int count, uint64_t k, const Keyword** keyword_found) {
  if (const KeywordIndex* ix = keyword_index(table, count)) return ix->find(table, k, keyword_found);
  if (k == 0 || count <= 0) return 0;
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
  if (n == 0) return 0;
  return find_keyword_key(table, count, k << (8 * (8 - n)), keyword_found);
}

}  // namespace vorn
