// The instruction words of both instruction sets as data.
//
// Two tables describe every encoding, and both the encoders and a decoder
// read them:
//
//  * the field geometry: for each field kind, which value bits go to which
//    word bits (kind_layout, field_mask, field_extract);
//  * the encoding rows: one per (mnemonic token, operand format) that the
//    mnemonic accepts, with the fixed word (mode bits included) and the
//    operand insertions in the order the encoder performs them.
//
// A word decodes as a row when (word & fixed_mask(row)) == row.word; no word
// matches rows of two different mnemonics.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "lex/tokens.h"
#include "parse/operand_format.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Field geometry

// Field kinds: where an operand value goes in the instruction word and the
// range it must have.
enum FieldKind : uint8_t {
  fk_dest_reg = 0,         // destination or data register, bits 7:4
  fk_special_low = 1,      // special register, bits 7:4
  fk_source_reg = 2,       // source register, bits 11:8
  fk_special_high = 3,     // special register, bits 11:8
  fk_address_reg = 4,      // address register r8..rf, bits 10:8
  fk_index_reg = 5,        // first source or index register, bits 15:12
  fk_accumulator = 6,      // accumulator r4..r7, bits 13:12
  fk_update_reg = 7,       // update register u0..u3, bits 15:14
  // 8..19 insert nothing
  fk_bit_index = 20,       // 0..15, shifted to bit 12 unmasked
  fk_shift_count = 21,     // 0..15, shifted to bit 12 unmasked
  fk_const8u = 22,         // 0..255
  fk_const10u = 23,        // 0..1023 (low 16 bits)
  fk_const10s = 24,        // -512..511 (low 16 bits)
  fk_update5s = 25,        // -16..16, even, not 0; halved
  fk_offset5u = 26,        // 0..30, even; halved
  fk_ldst_offset = 27,     // -128..127
  fk_page_offset = 28,     // 0..254, even; halved
  fk_direct_address = 29,  // -1024..1023 (low 16 bits)
  fk_branch10 = 30,        // branch target within -512..511 words
  fk_branch14 = 31,        // long branch target, 14-bit offset
  fk_absolute16 = 32,      // 0..65535, shifted to bit 2 unmasked
  fk_count = 33,
};

// Value bits [from + width - 1 : from] go to word bits [to + width - 1 : to].
struct FieldPiece {
  uint8_t from;
  uint8_t width;
  uint8_t to;
};

enum FieldFlags : uint8_t {
  ff_unmasked = 0x01,   // the whole value is shifted to pieces[0].to, unmasked
  ff_relative = 0x02,   // the value is a target; the field holds target - address
  ff_signed = 0x04,     // the field is two's complement (decoding sign-extends)
  ff_sixteen = 0x08,    // +16 is stored as field value 0 (signed update)
};

struct FieldLayout {
  uint8_t pieces;       // 0: the kind inserts nothing
  FieldPiece piece[4];
  uint8_t flags;
  uint8_t reg_base;     // register fields: number of the register in field value 0
};

// Layout of field kind `kind`; kinds without a field get an empty layout.
const FieldLayout& kind_layout(int kind);

// The word bits that field `kind` occupies for a value within its range.
uint32_t field_mask(int kind);

// The value that field `kind` holds in `word`, as the assembler's operand
// would have been: a register number (accumulators 4..7, address registers
// 8..15, update registers 20..23, special registers 16..31), a constant, or
// for branch kinds the target (address + offset, not reduced modulo 65536).
int32_t field_extract(uint32_t word, int kind, uint32_t address);

// ---------------------------------------------------------------------------
// The formats whose operand is a register list.
inline constexpr int kFirstListFormat = fmt_pinc_list;
inline constexpr int kLastListFormat = fmt_list_pdec;

// Register lists

// The register names of the byte and the 16-bit transfers, by position.
inline constexpr char reglist_bt[] = "02345671CD";
inline constexpr char reglist_sh[] = "S2345679AB";
// Word bit of alphabet position 0..9 in a forward list; a reversed list
// (fmt_pdec_list, fmt_list_pdec) gives position i the bit of position 9 - i.
inline constexpr uint8_t rgl_flags[10] = {4, 5, 6, 7, 12, 13, 14, 15, 16, 17};
// All bits a register list can set.
inline constexpr uint32_t kRegListMask = 0x3F0F0;

// ---------------------------------------------------------------------------
// Encoding rows

// Where an inserted value comes from.
enum class Operand : uint8_t {
  reg0, reg1, reg2, reg3,  // the first four registers of the operand record
  expr,                    // its first expression
  list,                    // the register-list string, forward
  list_reversed,           // the register-list string, reversed bit order
};

struct FieldInsert {
  Operand from;
  FieldKind kind;          // unused for lists
};

// The few encodings that need more than insertions.
enum class Special : uint8_t {
  none,
  tf_from_cond,    // bit 7 = bit 0 of the first register (t = 1, f = 0)
  tf_from_sign,    // bit 7 = bit 17 of the word built so far (backward = 1)
  c10_by_sreg,     // expr kind fk_const10s when the first register & 15 is 4..7
                   // (the update registers), else fk_const10u
};

struct Operands {
  uint8_t count;
  FieldInsert at[4];
};

struct EncodingRow {
  int16_t token;           // MnemonicToken
  OperandFormat format;
  uint32_t word;           // fixed bits, mode bits included
  Operands ops;            // insertions, in order
  Special special;
  const char* alphabet;    // register-list alphabet (the list formats), else null
};

// Bit 7: the t/f bit of the conditional branches.
inline constexpr uint32_t kTfBit = 0x80;

// The row for (token, format), or null when the mnemonic has no such form.
const EncodingRow* find_encoding(int token, int format);

// The range of mnemonic tokens (the rows' tokens lie in it; the build checks).
inline constexpr int kFirstMnemonicToken = mn_ldbt;
inline constexpr int kLastMnemonicToken = mn_clubd;

namespace detail {
// The formats of each mnemonic token from kFirstMnemonicToken on.
extern const std::array<FormatSet, kLastMnemonicToken - kFirstMnemonicToken + 1> kMnemonicFormats;
}  // namespace detail

// The formats mnemonic `token` accepts: one for each of its rows (none for
// a token that is no mnemonic). Derived from the rows at compile time, so
// the format check accepts exactly what the encoder can encode.
inline FormatSet instruction_formats(int token) {
  const unsigned i = static_cast<unsigned>(token - kFirstMnemonicToken);
  return i <= static_cast<unsigned>(kLastMnemonicToken - kFirstMnemonicToken) ? detail::kMnemonicFormats[i] : 0;
}

// Every row, grouped by format.
std::span<const EncodingRow> encoding_rows();

// Word bits fixed by the row: all of bits 19..0 except the operand fields
// (and the t/f bit of conditional branches).
uint32_t fixed_mask(const EncodingRow& row);

inline bool encoding_matches(const EncodingRow& row, uint32_t word) {
  return (word & fixed_mask(row)) == row.word;
}

// The field kind used for insertion i of the row, given the register numbers
// of the line (only the c10_by_sreg rule depends on them).
int insertion_kind(const EncodingRow& row, int i, int8_t first_register);

// The mnemonic's name from the instruction keyword tables, or null.
const char* mnemonic_name(int token);

// True when the mnemonic exists in the DSP set only.
bool dsp_only(int token);

}  // namespace vorn
