// Field insertion: where each operand field sits in the instruction word, and
// the range each one accepts.
//
// The geometry below is the only description of the field positions; the
// encoders choose a kind, and a decoder reads the same layouts back with
// field_extract.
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

namespace {

// The range rules of every kind that has one. The 10-bit constants and the
// direct address look at the low 16 bits only, so 0x10005 is 5 and 0xFFFF
// is -1; a branch target is taken modulo 64K, the distance is not (a branch
// from 0xFFF0 to 0x0005 is out of reach).
constexpr FieldRule kFieldRules[] = {
    {fk_accumulator, FieldView::whole, 4, 7, msg_accumulator, kAnyParity, false, "accumulator"},
    {fk_bit_index, FieldView::whole, 0, 15, msg_bit_index_range, kAnyParity, false, "bit index"},
    {fk_shift_count, FieldView::whole, 0, 15, msg_shift_count_range, kAnyParity, false, "shift count"},
    {fk_const8u, FieldView::whole, 0, 255, msg_const8u_range, kAnyParity, false, "8-bit unsigned constant"},
    {fk_const10u, FieldView::low16_unsigned, 0, 1023, msg_const10u_range, kAnyParity, false, "10-bit unsigned constant"},
    {fk_const10s, FieldView::low16_signed, -512, 511, msg_const10s_range, kAnyParity, false, "10-bit signed constant"},
    {fk_update5s, FieldView::whole, -16, 16, msg_update5s_range, msg_update5s_odd, true, "signed update"},
    {fk_offset5u, FieldView::whole, 0, 30, msg_offset5u_range, msg_offset5u_odd, false, "data offset"},
    {fk_ldst_offset, FieldView::whole, -128, 127, msg_ldst_offset_range, kAnyParity, false, "load/store offset"},
    {fk_page_offset, FieldView::whole, 0, 254, msg_page_offset_range, msg_page_offset_odd, false, "page offset"},
    {fk_direct_address, FieldView::low16_signed, -1024, 1023, msg_direct_address_range, kAnyParity, false, "direct address"},
    {fk_branch10, FieldView::distance, -512, 511, msg_branch_range, kAnyParity, false, "branch offset"},
    {fk_branch14, FieldView::distance, -8192, 8191, msg_long_branch_range, kAnyParity, false, "long branch offset"},
    {fk_absolute16, FieldView::whole, 0, 65535, msg_absolute16_range, kAnyParity, false, "16-bit address"},
};

}  // namespace

// The rule of each kind by its number (-1: none), so that the check of
// every operand costs one look.
constexpr std::array<int8_t, fk_count> kRuleOfKind = [] {
  std::array<int8_t, fk_count> t{};
  for (auto& x : t) x = -1;
  for (size_t i = 0; i < std::size(kFieldRules); ++i) t[kFieldRules[i].kind] = static_cast<int8_t>(i);
  return t;
}();

const FieldRule* field_rule(int kind) {
  if (kind < 0 || kind >= fk_count || kRuleOfKind[static_cast<size_t>(kind)] < 0) return nullptr;
  return &kFieldRules[static_cast<size_t>(kRuleOfKind[static_cast<size_t>(kind)])];
}


namespace {

// One kind's rule, the rule known when compiling so that the test is a
// few comparisons with constants.
template <int Kind>
void check_kind(int32_t v, uint32_t address, LineErrors& errors) {
  constexpr FieldRule rule = kFieldRules[static_cast<size_t>(kRuleOfKind[Kind])];
  const int64_t x = field_checked_value(rule, v, address);
  if (x < rule.lo || x > rule.hi || (rule.nonzero && x == 0)) errors.error(rule.range_message);
  if (rule.odd_message != kAnyParity && (v & 1)) errors.error(rule.odd_message);
}

}  // namespace

// The rules of each kind, in the order they are tested; every failed rule
// is reported.
void check_field(int32_t v, int kind, uint32_t address, LineErrors& errors) {
  switch (kind) {
    case fk_accumulator: return check_kind<fk_accumulator>(v, address, errors);
    case fk_bit_index: return check_kind<fk_bit_index>(v, address, errors);
    case fk_shift_count: return check_kind<fk_shift_count>(v, address, errors);
    case fk_const8u: return check_kind<fk_const8u>(v, address, errors);
    case fk_const10u: return check_kind<fk_const10u>(v, address, errors);
    case fk_const10s: return check_kind<fk_const10s>(v, address, errors);
    case fk_update5s: return check_kind<fk_update5s>(v, address, errors);
    case fk_offset5u: return check_kind<fk_offset5u>(v, address, errors);
    case fk_ldst_offset: return check_kind<fk_ldst_offset>(v, address, errors);
    case fk_page_offset: return check_kind<fk_page_offset>(v, address, errors);
    case fk_direct_address: return check_kind<fk_direct_address>(v, address, errors);
    case fk_branch10: return check_kind<fk_branch10>(v, address, errors);
    case fk_branch14: return check_kind<fk_branch14>(v, address, errors);
    case fk_absolute16: return check_kind<fk_absolute16>(v, address, errors);
    default: return;  // the registers (their kind is the parse's)
  }
}

}  // namespace vorn
