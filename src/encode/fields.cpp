// Field insertion: where each operand field sits in the instruction word, and
// the range each one accepts.
//
// The geometry below is the only description of the field positions; the
// encoders choose a kind, and a decoder reads the same layouts back with
// field_extract.
#include <array>

#include "diag/messages.h"
#include "encode/encoders.h"
#include "encode/opcode_tables.h"

namespace vorn {

namespace {

constexpr FieldLayout kNone{};

constexpr FieldLayout field(FieldPiece a, uint8_t flags = 0, uint8_t reg_base = 0) {
  return FieldLayout{1, {a, {}, {}, {}}, flags, reg_base};
}
constexpr FieldLayout field(FieldPiece a, FieldPiece b, uint8_t flags = 0) {
  return FieldLayout{2, {a, b, {}, {}}, flags, 0};
}
constexpr FieldLayout field(FieldPiece a, FieldPiece b, FieldPiece c, uint8_t flags = 0) {
  return FieldLayout{3, {a, b, c, {}}, flags, 0};
}
constexpr FieldLayout field(FieldPiece a, FieldPiece b, FieldPiece c, FieldPiece d, uint8_t flags) {
  return FieldLayout{4, {a, b, c, d}, flags, 0};
}

// {from, width, to}: value bits from+width-1..from into word bits
// to+width-1..to. The constant fields scatter their value over the word:
// bits 5..0 to 18:13, bits 7..6 to 12:11, bits 9..8 to 10:9, bit 10 to 8.
constexpr FieldPiece c_lo{0, 6, 13}, c_mid{6, 2, 11}, c_hi{8, 2, 9}, c_top{10, 1, 8};

constexpr std::array<FieldLayout, 33> kLayouts = {
    /* 0 destination / data register */ field({0, 4, 4}),
    /* 1 special register, low */       field({0, 4, 4}, 0, 16),
    /* 2 source register */             field({0, 4, 8}),
    /* 3 special register, high */      field({0, 4, 8}, 0, 16),
    /* 4 address register r8..rf */     field({0, 3, 8}, 0, 8),
    /* 5 first source / index */        field({0, 4, 12}),
    /* 6 accumulator r4..r7 */          field({0, 2, 12}, 0, 4),
    /* 7 update register u0..u3 */      field({0, 2, 14}, 0, 20),
    kNone, kNone, kNone, kNone, kNone, kNone, /* 8..13 */
    kNone, kNone, kNone, kNone, kNone, kNone, /* 14..19 */
    /* 20 bit index, 4 bits */          field({0, 4, 12}, ff_unmasked),
    /* 21 shift count, 4 bits */        field({0, 4, 12}, ff_unmasked),
    /* 22 8-bit unsigned */             field(c_lo, c_mid),
    /* 23 10-bit unsigned */            field(c_lo, c_mid, c_hi),
    /* 24 10-bit signed */              field(c_lo, c_mid, c_hi, ff_signed),
    /* 25 signed update, halved */      field({1, 4, 14}, ff_signed | ff_sixteen),
    /* 26 data offset, halved */        field({1, 4, 14}),
    /* 27 load/store offset */          field(c_lo, c_mid, ff_signed),
    /* 28 page offset, halved */        field({1, 4, 14}, {5, 3, 8}),
    /* 29 direct address, 11 bits */    field(c_lo, c_mid, c_hi, c_top, ff_signed),
    /* 30 branch offset, 10 bits */     field({0, 10, 8}, ff_relative | ff_signed),
    /* 31 long branch offset, 14 bits */ field({0, 10, 8}, {10, 4, 4}, ff_relative | ff_signed),
    /* 32 absolute address, 16 bits */  field({0, 16, 2}, ff_unmasked),
};

constexpr uint32_t low_bits(unsigned width) { return width >= 32 ? ~0u : (1u << width) - 1; }

}  // namespace

const FieldLayout& kind_layout(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kLayouts.size())) return kNone;
  return kLayouts[static_cast<size_t>(kind)];
}

uint32_t field_mask(int kind) {
  const FieldLayout& f = kind_layout(kind);
  uint32_t mask = 0;
  for (int i = 0; i < f.pieces; ++i) mask |= low_bits(f.piece[i].width) << f.piece[i].to;
  return mask;
}

int32_t field_extract(uint32_t word, int kind, uint32_t address) {
  const FieldLayout& f = kind_layout(kind);
  if (f.pieces == 0) return 0;
  uint32_t v = 0;
  unsigned top = 0;  // number of value bits the field holds
  for (int i = 0; i < f.pieces; ++i) {
    const FieldPiece& p = f.piece[i];
    v |= ((word >> p.to) & low_bits(p.width)) << p.from;
    if (p.from + p.width > top) top = p.from + p.width;
  }
  if ((f.flags & ff_sixteen) && v == 0) return 16;
  if ((f.flags & ff_signed) && (v >> (top - 1)) & 1) v |= ~low_bits(top);
  if (f.flags & ff_relative) v += address;
  return static_cast<int32_t>(v + f.reg_base);
}

uint32_t field_bits(int32_t value, int kind, uint32_t address) {
  const FieldLayout& f = kind_layout(kind);
  if (f.pieces == 0) return 0;
  uint32_t v = static_cast<uint32_t>(value);
  if (f.flags & ff_relative) v -= address;
  if (f.flags & ff_unmasked) return v << f.piece[0].to;  // out-of-range values spill above the field
  if ((f.flags & ff_sixteen) && value == 16) return 0;
  uint32_t bits = 0;
  for (int i = 0; i < f.pieces; ++i) {
    const FieldPiece& p = f.piece[i];
    bits |= ((v >> p.from) & low_bits(p.width)) << p.to;
  }
  return bits;
}

// The rules of each kind, in the order they are tested; every failed rule
// is reported.
void check_field(int32_t v, int kind, uint32_t address, LineErrors& errors) {
  auto range = [&](int64_t x, int64_t lo, int64_t hi, int number) {
    if (x < lo || x > hi) errors.error(number);
  };
  auto even = [&](int number) {
    if (v & 1) errors.error(number);
  };
  switch (kind) {
    case fk_accumulator: range(v, 4, 7, 131); break;
    case fk_bit_index: range(v, 0, 15, 115); break;
    case fk_shift_count: range(v, 0, 15, 116); break;
    case fk_const8u: range(v, 0, 255, 124); break;
    // The 10-bit constants and the direct address look at the low 16 bits
    // only, so 0x10005 is 5 and 0xFFFF is -1.
    case fk_const10u: range(static_cast<uint16_t>(v), 0, 1023, 132); break;
    case fk_const10s: range(static_cast<int16_t>(v), -512, 511, 122); break;
    case fk_update5s:
      if (v < -16 || v > 16 || v == 0) errors.error(130);
      even(133);
      break;
    case fk_offset5u:
      range(v, 0, 30, 111);
      even(123);
      break;
    case fk_ldst_offset: range(v, -128, 127, 127); break;
    case fk_page_offset:
      range(v, 0, 254, 128);
      even(129);
      break;
    case fk_direct_address: range(static_cast<int16_t>(v), -1024, 1023, 121); break;
    // The target is taken modulo 64K, the distance is not: a branch from
    // 0xFFF0 to 0x0005 is out of reach.
    case fk_branch10:
      range(static_cast<int64_t>(static_cast<uint16_t>(v)) - address, -512, 511, 126);
      break;
    case fk_absolute16: range(v, 0, 65535, 125); break;
    default: break;
  }
}

}  // namespace vorn
