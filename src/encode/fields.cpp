// Field insertion: where each operand field sits in the instruction word, and
// the range each one accepts.
//
// The geometry (field_geometry.h) is the only description of the field
// positions; the encoder chooses a kind, and the decoder reads the same
// layouts back with field_extract.
#include <array>

#include "diag/messages.h"
#include "encode/encoders.h"
#include "encode/field_geometry.h"
#include "encode/opcode_tables.h"

namespace vorn {

using namespace field_geometry;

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

uint32_t field_bits(int32_t value, int kind, uint32_t address) { return place_field(value, kind, address); }

// The rules of each kind, in the order they are tested; every failed rule
// is reported.
void check_field(int32_t v, int kind, uint32_t address, LineErrors& errors) {
  auto range = [&](int64_t x, int64_t lo, int64_t hi, Message number) {
    if (x < lo || x > hi) errors.error(number);
  };
  auto even = [&](Message number) {
    if (v & 1) errors.error(number);
  };
  switch (kind) {
    case fk_accumulator: range(v, 4, 7, msg_accumulator); break;
    case fk_bit_index: range(v, 0, 15, msg_bit_index_range); break;
    case fk_shift_count: range(v, 0, 15, msg_shift_count_range); break;
    case fk_const8u: range(v, 0, 255, msg_const8u_range); break;
    // The 10-bit constants and the direct address look at the low 16 bits
    // only, so 0x10005 is 5 and 0xFFFF is -1.
    case fk_const10u: range(static_cast<uint16_t>(v), 0, 1023, msg_const10u_range); break;
    case fk_const10s: range(static_cast<int16_t>(v), -512, 511, msg_const10s_range); break;
    case fk_update5s:
      if (v < -16 || v > 16 || v == 0) errors.error(msg_update5s_range);
      even(msg_update5s_odd);
      break;
    case fk_offset5u:
      range(v, 0, 30, msg_offset5u_range);
      even(msg_offset5u_odd);
      break;
    case fk_ldst_offset: range(v, -128, 127, msg_ldst_offset_range); break;
    case fk_page_offset:
      range(v, 0, 254, msg_page_offset_range);
      even(msg_page_offset_odd);
      break;
    case fk_direct_address: range(static_cast<int16_t>(v), -1024, 1023, msg_direct_address_range); break;
    // The target is taken modulo 64K, the distance is not: a branch from
    // 0xFFF0 to 0x0005 is out of reach.
    case fk_branch10:
      range(static_cast<int64_t>(static_cast<uint16_t>(v)) - address, -512, 511, msg_branch_range);
      break;
    case fk_branch14:
      range(static_cast<int64_t>(static_cast<uint16_t>(v)) - address, -8192, 8191, msg_long_branch_range);
      break;
    case fk_absolute16: range(v, 0, 65535, msg_absolute16_range); break;
    default: break;
  }
}

}  // namespace vorn
