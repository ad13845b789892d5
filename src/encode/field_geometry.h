// The field geometry: for every field kind, which value bits go to which
// word bits. This table is the only description of the field positions;
// the encoder places operands with it and the decoder reads them back.
#pragma once

#include <array>
#include <cstdint>

#include "encode/opcode_tables.h"

namespace vorn {

namespace field_geometry {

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

}  // namespace field_geometry

// The word bits of field `kind` for `value` in an instruction at `address`.
inline uint32_t place_field(int32_t value, int kind, uint32_t address) {
  using namespace field_geometry;
  if (kind < 0 || kind >= static_cast<int>(kLayouts.size())) return 0;
  const FieldLayout& f = kLayouts[static_cast<size_t>(kind)];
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

}  // namespace vorn
