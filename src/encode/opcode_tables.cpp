// Encoding rows of every (mnemonic, operand format) pair of both instruction
// sets. Each row is the fixed word and the operand insertions; the encoder,
// the decoder and the format check all read this table: a mnemonic accepts
// exactly the formats it has rows for.
#include "encode/opcode_tables.h"

#include <array>
#include <cstring>

#include "lex/keywords.h"

namespace vorn {

namespace {

// These name positions in the parsed operand record, not machine registers: R0 is whichever
// register the line named first, so its number may be anything the chosen field can hold.
constexpr Operand R0 = Operand::reg0, R1 = Operand::reg1, R2 = Operand::reg2, R3 = Operand::reg3;
constexpr Operand EX = Operand::expr;
// Both spread the characters of a register list over the bits in rgl_flags. Forward, alphabet
// position 0 sets bit 4 and position 9 sets bit 17; reversed, position 0 sets bit 17 and position
// 9 sets bit 4.
constexpr Operand LIST = Operand::list, LIST_REV = Operand::list_reversed;

// Operand lists: which operand goes into which field kind, in order (see
// FieldKind for where each kind sits in the word).
constexpr Operands kNoOps{0, {}};
// The address is shifted up by 2 and fills bits 17:2, which the base word leaves clear: address
// 0x1234 gives 0x80001 | 0x48D0 = 0x848D1.
constexpr Operands kAbs{1, {{EX, fk_absolute16}}};  // jpsr addr
// The operand is the target itself; the field kind subtracts the instruction's address, so the
// distance must lie in -8192..8191.
constexpr Operands kLongBranch{1, {{EX, fk_branch14}}};  // bral target
// The t/f bit is not an insertion. Rows using this list name a Special for it, because it depends
// on the condition operand or on the offset already placed in the word.
constexpr Operands kBranch{1, {{EX, fk_branch10}}};  // brxx target[, t|f]
// Inserting R0 twice gives the same word as the two-register form with equal registers: negt on r3
// is 0x4200E | 0x030 | 0x300 = 0x4233E. The two rows also have equal fixed masks, so a match with
// the one-register row does not prove that the two fields hold the same register.
constexpr Operands kRnBoth{2, {{R0, fk_dest_reg}, {R0, fk_source_reg}}};  // Rn is source and result
// Bits 7:4 get no insertion here, so they stay zero in the word and count as fixed bits when a
// word is matched.
constexpr Operands kRnSrc{1, {{R0, fk_source_reg}}};  // Rn read
// The mirror case of kRnSrc: bits 11:8 stay zero and are compared as fixed bits.
constexpr Operands kRnDst{1, {{R0, fk_dest_reg}}};  // Rn written
constexpr Operands kRaToRb{2, {{R0, fk_source_reg}, {R1, fk_dest_reg}}};  // Rb = op Ra
// The second register is read and written, so it goes into both fields: shlz r2, r5 gives 0x00002
// | 0x2000 | 0x500 | 0x50 = 0x02552, the same word as shlz r2, r5, r5.
constexpr Operands kRaRbRb{3, {{R0, fk_index_reg}, {R1, fk_source_reg}, {R1, fk_dest_reg}}};  // Rb = Ra op Rb
// Each register has its own field: addt r1, r2, r3 gives 0x1000A | 0x1000 | 0x200 | 0x30 =
// 0x1123A.
constexpr Operands kRaRbRc{3, {{R0, fk_index_reg}, {R1, fk_source_reg}, {R2, fk_dest_reg}}};  // Rc = Ra op Rb
constexpr Operands kRsToSr{2, {{R0, fk_source_reg}, {R1, fk_special_low}}};  // mtsr Rs, SR
// The special register moves to bits 11:8 here, while mtsr has it in bits 7:4. In both directions
// the register read sits in the source position and the one written in the destination position.
constexpr Operands kSrToRd{2, {{R0, fk_special_high}, {R1, fk_dest_reg}}};  // mfsr SR, Rd
// The count goes to bit 12 unmasked, so only the range rule 0..15 keeps it inside its field. A
// count of 16 would set bit 16 and turn the shlz word 0x00006 into 0x10006, which is shru.
constexpr Operands kShcRn{3, {{EX, fk_shift_count}, {R0, fk_source_reg}, {R0, fk_dest_reg}}};  // shift count, Rn
// The bit index occupies the same bits as a shift count. It is a separate kind because a failed
// range check reports a different message.
constexpr Operands kBtiRn{3, {{EX, fk_bit_index}, {R0, fk_source_reg}, {R0, fk_dest_reg}}};  // bit index, Rn
constexpr Operands kShcRaRb{3, {{EX, fk_shift_count}, {R0, fk_source_reg}, {R1, fk_dest_reg}}};  // shift count, Ra, Rb
// Used for btcl, btst and bttg. There is no btts row with this list, so btts with a separate
// result register is refused by the format check.
constexpr Operands kBtiRaRb{3, {{EX, fk_bit_index}, {R0, fk_source_reg}, {R1, fk_dest_reg}}};  // bit index, Ra, Rb
// The one register goes into bits 7:4 only, unlike kRnBoth, which repeats it in bits 11:8.
constexpr Operands kC8Rn{2, {{EX, fk_const8u}, {R0, fk_dest_reg}}};
constexpr Operands kC10sRn{2, {{EX, fk_const10s}, {R0, fk_dest_reg}}};
// The kind given for the constant is only the default. An encoder has to ask insertion_kind for
// the one that applies, since the destination register decides whether the constant is signed.
constexpr Operands kC10Sr{2, {{EX, fk_const10u}, {R0, fk_special_low}}};  // kind 24 for u0..u3
// The data register has the same field in loads and stores, so one list serves both operand
// orders; the base word tells the direction.
constexpr Operands kDirRn{2, {{EX, fk_direct_address}, {R0, fk_dest_reg}}};  // ldxx addr, Rd / stxx Rs, addr
// The offset must be even and is stored halved, so 254 becomes 127. The second register must be
// r4..r7, as the accumulator field has only two bits.
constexpr Operands kPageRsAcc{3, {{EX, fk_page_offset}, {R0, fk_dest_reg}, {R1, fk_accumulator}}};
// Load/store: loads name the address first, stores the register first.
constexpr Operands kAnRd{2, {{R0, fk_address_reg}, {R1, fk_dest_reg}}};  // (An), Rd
// The same fields as kAnRd with the two record positions swapped, because a store names its data
// register first. With r9 as address and r3 as data, ldbt gives 0x00131 and stbt gives 0x00139.
constexpr Operands kRsAn{2, {{R0, fk_dest_reg}, {R1, fk_address_reg}}};  // Rs, (An)
// The rows using this list share the base word of the plain (An) form, which is therefore offset
// 0. A word with a zero offset matches both rows; with any other offset it matches only this one.
constexpr Operands kOfsAnRd{3, {{EX, fk_ldst_offset}, {R0, fk_address_reg}, {R1, fk_dest_reg}}};  // (ofs, An), Rd
constexpr Operands kOfsRsAn{3, {{EX, fk_ldst_offset}, {R0, fk_dest_reg}, {R1, fk_address_reg}}};  // Rs, (ofs, An)
constexpr Operands kRxAnRd{3, {{R0, fk_index_reg}, {R1, fk_address_reg}, {R2, fk_dest_reg}}};  // (Rx, An), Rd
// The fields are those of kRxAnRd; only the order in which the line names the registers differs.
constexpr Operands kRsRxAn{3, {{R0, fk_dest_reg}, {R1, fk_index_reg}, {R2, fk_address_reg}}};  // Rs, (Rx, An)
// The kind beside LIST is a filler that nothing should read: a list covers the bits of
// kRegListMask. Those bits avoid both the address register in bits 10:8 and bit 11, which
// separates M_LIST from M_LIST_DEC.
constexpr Operands kAnList{2, {{R0, fk_address_reg}, {LIST, fk_dest_reg}}};  // An is the only register
// The pre-decrement forms use the mirrored bit order, so the byte alphabet's first register, 0,
// takes bit 17 and its last, D, takes bit 4.
constexpr Operands kAnListRev{2, {{R0, fk_address_reg}, {LIST_REV, fk_dest_reg}}};
// Multiply-accumulate memory forms: the registers are An[, Un], Rs, Acc.
constexpr Operands kAnUnRsAcc{4, {{R0, fk_address_reg}, {R1, fk_update_reg}, {R2, fk_dest_reg}, {R3, fk_accumulator}}};
// There is no update register in this form, so the data register and accumulator move up to R1 and
// R2. The update is even and stored halved, and +16 is stored as field value 0, which is free
// because an update of 0 is rejected.
constexpr Operands kUpdAnRsAcc{4, {{EX, fk_update5s}, {R0, fk_address_reg}, {R1, fk_dest_reg}, {R2, fk_accumulator}}};
// Even offsets 0..30 are stored halved as 0..15.
constexpr Operands kOfsAnRsAcc{4, {{EX, fk_offset5u}, {R0, fk_address_reg}, {R1, fk_dest_reg}, {R2, fk_accumulator}}};

// The condition arrives as the first register of the operand record, and its bit 0 becomes bit 7
// of the word.
constexpr Special TF_COND = Special::tf_from_cond;
// This reads bit 17 of the word being built, so it has to run after the offset has been inserted.
// A backward branch then gets bit 7 set, a forward one gets it clear.
constexpr Special TF_SIGN = Special::tf_from_sign;
constexpr Special C10_SR = Special::c10_by_sreg;
constexpr Special NONE = Special::none;

// Load/store base words: op in bits 3:2 (00 ldbt, 01 ldsh, 10 stbt, 11 stsh).
constexpr uint32_t LDBT = 0x00000, LDSH = 0x00004, STBT = 0x00008, STSH = 0x0000C;
// Addressing-mode bits of the load/store forms.
constexpr uint32_t M_IND = 0x00001, M_PINC = 0xA0000, M_PDEC = 0xA0800, M_PUPD = 0xB0000,
                   M_IDX = 0x80000, M_LIST = 0xC0000, M_LIST_DEC = 0xC0800;
// Multiply-accumulate base words: operation in bit 11 and bits 3:2, bits 1:0 = 11.
constexpr uint32_t MLNSD = 0x00003, MLHSD = 0x00007, MASSD = 0x0000B, MACSD = 0x0000F,
                   MSNSD = 0x00803, MSHSD = 0x00807, MSSSD = 0x0080B, MSASD = 0x0080F;
// Their forms, by bits 19:18.
constexpr uint32_t M_OFS = 0x00000, M_UPD = 0x40000, M_PAGE = 0x80000, M_UREG = 0xC0000;

// The two defaults cover the common case. A row for a register-list format must also pass its
// alphabet, and a branch or constant row with an extra rule its Special.
constexpr EncodingRow row(int16_t token, OperandFormat format, uint32_t word, Operands ops,
                          Special special = NONE, const char* alphabet = nullptr) {
  return EncodingRow{token, format, word, ops, special, alphabet};
}

// Lookup goes through kIndex, so rows can be moved without changing what find_encoding returns.
// Each base word must be zero wherever an operand or the t/f bit goes: encoding_matches clears
// those bits before comparing with the word, so a bit set there would keep the row from ever
// matching.
constexpr EncodingRow kRows[] = {
    // No operands: 0xC0005 with the operation in bits 7:4.
    row(mn_jump, fmt_none, 0xC0005, kNoOps),
    row(mn_jpsr, fmt_none, 0xC0015, kNoOps),
    row(mn_rtsr, fmt_none, 0xC0025, kNoOps),
    row(mn_rtir, fmt_none, 0xC0035, kNoOps),
    row(mn_stop, fmt_none, 0xC0045, kNoOps),
    row(mn_svpc, fmt_none, 0xC0065, kNoOps),
    row(mn_rspc, fmt_none, 0xC0075, kNoOps),
    row(mn_stie, fmt_none, 0xC0085, kNoOps),
    row(mn_clie, fmt_none, 0xC0095, kNoOps),
    row(mn_rsie, fmt_none, 0xC00A5, kNoOps),
    row(mn_scie, fmt_none, 0xC00B5, kNoOps),

    // A target: call, long branch, conditional branches (whose
    // t/f bit 7 is the sign of the offset).
    row(mn_jpsr, fmt_expr, 0x80001, kAbs),
    row(mn_bral, fmt_expr, 0xC0001, kLongBranch),
    row(mn_brnc, fmt_expr, 0xC0009, kBranch, TF_SIGN),
    row(mn_brls, fmt_expr, 0xC000D, kBranch, TF_SIGN),
    row(mn_brcr, fmt_expr, 0xC0019, kBranch, TF_SIGN),
    row(mn_brhi, fmt_expr, 0xC001D, kBranch, TF_SIGN),
    row(mn_brno, fmt_expr, 0xC0029, kBranch, TF_SIGN),
    row(mn_brlo, fmt_expr, 0xC002D, kBranch, TF_SIGN),
    row(mn_brof, fmt_expr, 0xC0039, kBranch, TF_SIGN),
    row(mn_brge, fmt_expr, 0xC003D, kBranch, TF_SIGN),
    row(mn_brnz, fmt_expr, 0xC0049, kBranch, TF_SIGN),
    row(mn_brle, fmt_expr, 0xC004D, kBranch, TF_SIGN),
    row(mn_brzr, fmt_expr, 0xC0059, kBranch, TF_SIGN),
    row(mn_brgt, fmt_expr, 0xC005D, kBranch, TF_SIGN),
    row(mn_brps, fmt_expr, 0xC0069, kBranch, TF_SIGN),
    row(mn_brng, fmt_expr, 0xC0079, kBranch, TF_SIGN),
    row(mn_brlc, fmt_expr, 0xC007D, kBranch, TF_SIGN),

    // A target and t or f: the t/f bit comes from the condition.
    row(mn_brnc, fmt_expr_cond, 0xC0009, kBranch, TF_COND),
    row(mn_brls, fmt_expr_cond, 0xC000D, kBranch, TF_COND),
    row(mn_brcr, fmt_expr_cond, 0xC0019, kBranch, TF_COND),
    row(mn_brhi, fmt_expr_cond, 0xC001D, kBranch, TF_COND),
    row(mn_brno, fmt_expr_cond, 0xC0029, kBranch, TF_COND),
    row(mn_brlo, fmt_expr_cond, 0xC002D, kBranch, TF_COND),
    row(mn_brof, fmt_expr_cond, 0xC0039, kBranch, TF_COND),
    row(mn_brge, fmt_expr_cond, 0xC003D, kBranch, TF_COND),
    row(mn_brnz, fmt_expr_cond, 0xC0049, kBranch, TF_COND),
    row(mn_brle, fmt_expr_cond, 0xC004D, kBranch, TF_COND),
    row(mn_brzr, fmt_expr_cond, 0xC0059, kBranch, TF_COND),
    row(mn_brgt, fmt_expr_cond, 0xC005D, kBranch, TF_COND),
    row(mn_brps, fmt_expr_cond, 0xC0069, kBranch, TF_COND),
    row(mn_brng, fmt_expr_cond, 0xC0079, kBranch, TF_COND),
    row(mn_brlc, fmt_expr_cond, 0xC007D, kBranch, TF_COND),

    // One register.
    row(mn_negt, fmt_reg, 0x4200E, kRnBoth),
    row(mn_absl, fmt_reg, 0x4300E, kRnBoth),
    row(mn_invt, fmt_reg, 0x4400E, kRnBoth),
    row(mn_clzr, fmt_reg, 0x4500E, kRnBoth),
    row(mn_sxbt, fmt_reg, 0x4600E, kRnBoth),
    row(mn_sxsh, fmt_reg, 0x4700E, kRnBoth),
    row(mn_sbcf, fmt_reg, 0x4800E, kRnBoth),
    row(mn_adcf, fmt_reg, 0x4900E, kRnBoth),
    row(mn_clipd, fmt_reg, 0x4C00E, kRnBoth),
    row(mn_clshd, fmt_reg, 0x4D00E, kRnBoth),
    row(mn_clubd, fmt_reg, 0x4E00E, kRnBoth),
    row(mn_cpcf, fmt_reg, 0x4A00E, kRnSrc),
    row(mn_mtdp, fmt_reg, 0x5100E, kRnSrc),
    row(mn_mfdp, fmt_reg, 0x5000E, kRnDst),

    // Two registers: unary and compare (Ra source, Rb result) ...
    row(mn_move, fmt_reg2, 0x4000E, kRaToRb),
    row(mn_negt, fmt_reg2, 0x4200E, kRaToRb),
    row(mn_absl, fmt_reg2, 0x4300E, kRaToRb),
    row(mn_invt, fmt_reg2, 0x4400E, kRaToRb),
    row(mn_clzr, fmt_reg2, 0x4500E, kRaToRb),
    row(mn_sxbt, fmt_reg2, 0x4600E, kRaToRb),
    row(mn_sxsh, fmt_reg2, 0x4700E, kRaToRb),
    row(mn_sbcf, fmt_reg2, 0x4800E, kRaToRb),
    row(mn_adcf, fmt_reg2, 0x4900E, kRaToRb),
    row(mn_comp, fmt_reg2, 0x5800E, kRaToRb),
    row(mn_cmpc, fmt_reg2, 0x5900E, kRaToRb),
    row(mn_clipd, fmt_reg2, 0x4C00E, kRaToRb),
    row(mn_clshd, fmt_reg2, 0x4D00E, kRaToRb),
    row(mn_clubd, fmt_reg2, 0x4E00E, kRaToRb),
    // ... and the short form of the three-register operations (Rb op= Ra).
    row(mn_shlz, fmt_reg2, 0x00002, kRaRbRb),
    row(mn_shru, fmt_reg2, 0x10002, kRaRbRb),
    row(mn_shlf, fmt_reg2, 0x20002, kRaRbRb),
    row(mn_shrs, fmt_reg2, 0x30002, kRaRbRb),
    row(mn_btcl, fmt_reg2, 0x40002, kRaRbRb),
    row(mn_btts, fmt_reg2, 0x50002, kRaRbRb),
    row(mn_btst, fmt_reg2, 0x60002, kRaRbRb),
    row(mn_bttg, fmt_reg2, 0x70002, kRaRbRb),
    row(mn_subf, fmt_reg2, 0x0000A, kRaRbRb),
    row(mn_addt, fmt_reg2, 0x1000A, kRaRbRb),
    row(mn_subc, fmt_reg2, 0x2000A, kRaRbRb),
    row(mn_addc, fmt_reg2, 0x3000A, kRaRbRb),
    row(mn_andb, fmt_reg2, 0x5000A, kRaRbRb),
    row(mn_iorb, fmt_reg2, 0x6000A, kRaRbRb),
    row(mn_xorb, fmt_reg2, 0x7000A, kRaRbRb),
    row(mn_mult, fmt_reg2, 0x0000E, kRaRbRb),
    row(mn_mlhu, fmt_reg2, 0x2000E, kRaRbRb),
    row(mn_mlhs, fmt_reg2, 0x3000E, kRaRbRb),
    row(mn_subsd, fmt_reg2, 0x6000E, kRaRbRb),
    row(mn_addsd, fmt_reg2, 0x7000E, kRaRbRb),

    // Three registers: operation in bits 18:16, group in 3:0.
    row(mn_shlz, fmt_reg3, 0x00002, kRaRbRc),
    row(mn_shru, fmt_reg3, 0x10002, kRaRbRc),
    row(mn_shlf, fmt_reg3, 0x20002, kRaRbRc),
    row(mn_shrs, fmt_reg3, 0x30002, kRaRbRc),
    row(mn_btcl, fmt_reg3, 0x40002, kRaRbRc),
    row(mn_btst, fmt_reg3, 0x60002, kRaRbRc),
    row(mn_bttg, fmt_reg3, 0x70002, kRaRbRc),
    row(mn_subf, fmt_reg3, 0x0000A, kRaRbRc),
    row(mn_addt, fmt_reg3, 0x1000A, kRaRbRc),
    row(mn_subc, fmt_reg3, 0x2000A, kRaRbRc),
    row(mn_addc, fmt_reg3, 0x3000A, kRaRbRc),
    row(mn_andb, fmt_reg3, 0x5000A, kRaRbRc),
    row(mn_iorb, fmt_reg3, 0x6000A, kRaRbRc),
    row(mn_xorb, fmt_reg3, 0x7000A, kRaRbRc),
    row(mn_mult, fmt_reg3, 0x0000E, kRaRbRc),
    row(mn_mlhu, fmt_reg3, 0x2000E, kRaRbRc),
    row(mn_mlhs, fmt_reg3, 0x3000E, kRaRbRc),
    row(mn_subsd, fmt_reg3, 0x6000E, kRaRbRc),
    row(mn_addsd, fmt_reg3, 0x7000E, kRaRbRc),

    // Special-register moves.
    row(mn_mtsr, fmt_reg_sreg, 0x5300E, kRsToSr),
    row(mn_mfsr, fmt_sreg_reg, 0x5200E, kSrToRd),

    // A constant (or direct address) and one register.
    row(mn_shlz, fmt_expr_reg, 0x00006, kShcRn),
    row(mn_shru, fmt_expr_reg, 0x10006, kShcRn),
    row(mn_shlf, fmt_expr_reg, 0x20006, kShcRn),
    row(mn_shrs, fmt_expr_reg, 0x30006, kShcRn),
    row(mn_btcl, fmt_expr_reg, 0x40006, kBtiRn),
    row(mn_btts, fmt_expr_reg, 0x50006, kBtiRn),
    row(mn_btst, fmt_expr_reg, 0x60006, kBtiRn),
    row(mn_bttg, fmt_expr_reg, 0x70006, kBtiRn),
    row(mn_subf, fmt_expr_reg, 0x80002, kC8Rn),
    row(mn_addt, fmt_expr_reg, 0x80102, kC8Rn),
    row(mn_addh, fmt_expr_reg, 0x80302, kC8Rn),
    row(mn_mlcu, fmt_expr_reg, 0x80402, kC8Rn),
    row(mn_andb, fmt_expr_reg, 0x80502, kC8Rn),
    row(mn_iorb, fmt_expr_reg, 0x80602, kC8Rn),
    row(mn_xorb, fmt_expr_reg, 0x80702, kC8Rn),
    row(mn_move, fmt_expr_reg, 0x80006, kC10sRn),
    row(mn_mvsr, fmt_expr_reg, 0x80106, kC10sRn),
    row(mn_comp, fmt_expr_reg, 0x8000A, kC10sRn),
    row(mn_ldbt, fmt_expr_reg, LDBT, kDirRn),
    row(mn_ldsh, fmt_expr_reg, LDSH, kDirRn),

    // A constant and two registers.
    row(mn_shlz, fmt_expr_reg2, 0x00006, kShcRaRb),
    row(mn_shru, fmt_expr_reg2, 0x10006, kShcRaRb),
    row(mn_shlf, fmt_expr_reg2, 0x20006, kShcRaRb),
    row(mn_shrs, fmt_expr_reg2, 0x30006, kShcRaRb),
    row(mn_btcl, fmt_expr_reg2, 0x40006, kBtiRaRb),
    row(mn_btst, fmt_expr_reg2, 0x60006, kBtiRaRb),
    row(mn_bttg, fmt_expr_reg2, 0x70006, kBtiRaRb),
    row(mn_mlnsd, fmt_expr_reg2, M_PAGE | MLNSD, kPageRsAcc),
    row(mn_mlhsd, fmt_expr_reg2, M_PAGE | MLHSD, kPageRsAcc),
    row(mn_massd, fmt_expr_reg2, M_PAGE | MASSD, kPageRsAcc),
    row(mn_macsd, fmt_expr_reg2, M_PAGE | MACSD, kPageRsAcc),
    row(mn_msnsd, fmt_expr_reg2, M_PAGE | MSNSD, kPageRsAcc),
    row(mn_mshsd, fmt_expr_reg2, M_PAGE | MSHSD, kPageRsAcc),
    row(mn_msssd, fmt_expr_reg2, M_PAGE | MSSSD, kPageRsAcc),
    row(mn_msasd, fmt_expr_reg2, M_PAGE | MSASD, kPageRsAcc),

    // A constant into a special register.
    row(mn_mtsr, fmt_expr_sreg, 0x8000E, kC10Sr, C10_SR),

    // Loads and stores: the loads name the memory operand first.
    row(mn_stbt, fmt_reg_expr, STBT, kDirRn),
    row(mn_stsh, fmt_reg_expr, STSH, kDirRn),
    row(mn_ldbt, fmt_ind_reg, LDBT | M_IND, kAnRd),
    row(mn_ldsh, fmt_ind_reg, LDSH | M_IND, kAnRd),
    row(mn_stbt, fmt_reg_ind, STBT | M_IND, kRsAn),
    row(mn_stsh, fmt_reg_ind, STSH | M_IND, kRsAn),
    row(mn_ldbt, fmt_pinc_reg, LDBT | M_PINC, kAnRd),
    row(mn_ldsh, fmt_pinc_reg, LDSH | M_PINC, kAnRd),
    row(mn_stbt, fmt_reg_pinc, STBT | M_PINC, kRsAn),
    row(mn_stsh, fmt_reg_pinc, STSH | M_PINC, kRsAn),
    row(mn_ldbt, fmt_pdec_reg, LDBT | M_PDEC, kAnRd),
    row(mn_ldsh, fmt_pdec_reg, LDSH | M_PDEC, kAnRd),
    row(mn_stbt, fmt_reg_pdec, STBT | M_PDEC, kRsAn),
    row(mn_stsh, fmt_reg_pdec, STSH | M_PDEC, kRsAn),
    row(mn_ldbt, fmt_pupd_reg, LDBT | M_PUPD, kAnRd),
    row(mn_ldsh, fmt_pupd_reg, LDSH | M_PUPD, kAnRd),
    row(mn_stbt, fmt_reg_pupd, STBT | M_PUPD, kRsAn),
    row(mn_stsh, fmt_reg_pupd, STSH | M_PUPD, kRsAn),
    row(mn_ldbt, fmt_disp_reg, LDBT | M_IND, kOfsAnRd),
    row(mn_ldsh, fmt_disp_reg, LDSH | M_IND, kOfsAnRd),
    row(mn_stbt, fmt_reg_disp, STBT | M_IND, kOfsRsAn),
    row(mn_stsh, fmt_reg_disp, STSH | M_IND, kOfsRsAn),
    row(mn_ldbt, fmt_idx_reg, LDBT | M_IDX, kRxAnRd),
    row(mn_ldsh, fmt_idx_reg, LDSH | M_IDX, kRxAnRd),
    row(mn_stbt, fmt_reg_idx, STBT | M_IDX, kRsRxAn),
    row(mn_stsh, fmt_reg_idx, STSH | M_IDX, kRsRxAn),
    row(mn_ldbt, fmt_pinc_list, LDBT | M_LIST, kAnList, NONE, reglist_bt),
    row(mn_ldsh, fmt_pinc_list, LDSH | M_LIST, kAnList, NONE, reglist_sh),
    row(mn_stbt, fmt_list_pinc, STBT | M_LIST, kAnList, NONE, reglist_bt),
    row(mn_stsh, fmt_list_pinc, STSH | M_LIST, kAnList, NONE, reglist_sh),
    row(mn_ldbt, fmt_pdec_list, LDBT | M_LIST_DEC, kAnListRev, NONE, reglist_bt),
    row(mn_ldsh, fmt_pdec_list, LDSH | M_LIST_DEC, kAnListRev, NONE, reglist_sh),
    row(mn_stbt, fmt_list_pdec, STBT | M_LIST_DEC, kAnListRev, NONE, reglist_bt),
    row(mn_stsh, fmt_list_pdec, STSH | M_LIST_DEC, kAnListRev, NONE, reglist_sh),

    // Multiply-accumulate through memory.
    row(mn_mlnsd, fmt_umod_reg2, M_UREG | MLNSD, kAnUnRsAcc),
    row(mn_mlhsd, fmt_umod_reg2, M_UREG | MLHSD, kAnUnRsAcc),
    row(mn_massd, fmt_umod_reg2, M_UREG | MASSD, kAnUnRsAcc),
    row(mn_macsd, fmt_umod_reg2, M_UREG | MACSD, kAnUnRsAcc),
    row(mn_msnsd, fmt_umod_reg2, M_UREG | MSNSD, kAnUnRsAcc),
    row(mn_mshsd, fmt_umod_reg2, M_UREG | MSHSD, kAnUnRsAcc),
    row(mn_msssd, fmt_umod_reg2, M_UREG | MSSSD, kAnUnRsAcc),
    row(mn_msasd, fmt_umod_reg2, M_UREG | MSASD, kAnUnRsAcc),
    row(mn_mlnsd, fmt_cmod_reg2, M_UPD | MLNSD, kUpdAnRsAcc),
    row(mn_mlhsd, fmt_cmod_reg2, M_UPD | MLHSD, kUpdAnRsAcc),
    row(mn_massd, fmt_cmod_reg2, M_UPD | MASSD, kUpdAnRsAcc),
    row(mn_macsd, fmt_cmod_reg2, M_UPD | MACSD, kUpdAnRsAcc),
    row(mn_msnsd, fmt_cmod_reg2, M_UPD | MSNSD, kUpdAnRsAcc),
    row(mn_mshsd, fmt_cmod_reg2, M_UPD | MSHSD, kUpdAnRsAcc),
    row(mn_msssd, fmt_cmod_reg2, M_UPD | MSSSD, kUpdAnRsAcc),
    row(mn_msasd, fmt_cmod_reg2, M_UPD | MSASD, kUpdAnRsAcc),
    row(mn_mlnsd, fmt_disp_reg2, M_OFS | MLNSD, kOfsAnRsAcc),
    row(mn_mlhsd, fmt_disp_reg2, M_OFS | MLHSD, kOfsAnRsAcc),
    row(mn_massd, fmt_disp_reg2, M_OFS | MASSD, kOfsAnRsAcc),
    row(mn_macsd, fmt_disp_reg2, M_OFS | MACSD, kOfsAnRsAcc),
    row(mn_msnsd, fmt_disp_reg2, M_OFS | MSNSD, kOfsAnRsAcc),
    row(mn_mshsd, fmt_disp_reg2, M_OFS | MSHSD, kOfsAnRsAcc),
    row(mn_msssd, fmt_disp_reg2, M_OFS | MSSSD, kOfsAnRsAcc),
    row(mn_msasd, fmt_disp_reg2, M_OFS | MSASD, kOfsAnRsAcc),
};

constexpr int kFirstToken = kFirstMnemonicToken;
constexpr int kLastToken = kLastMnemonicToken;
// The range is inclusive, hence the + 1. A token in it without rows just keeps empty slots.
constexpr int kTokens = kLastToken - kFirstToken + 1;

// RowIndex turns a token into an array index by subtracting kFirstToken, so a token outside the
// range would index outside its arrays. Checking this first gives a readable build error.
constexpr bool tokens_in_range() {
  for (const EncodingRow& r : kRows)
    if (r.token < kFirstToken || r.token > kLastToken) return false;
  return true;
}
static_assert(tokens_in_range(), "every row's token lies in [kFirstMnemonicToken, kLastMnemonicToken]");

// Row index + 1 for each (token, format); 0 where the mnemonic has no form.
// The formats each mnemonic accepts: those it has a row for.
struct RowIndex {
  // A flat table with fmt_count slots per token. The all-zero start means no form, which is why
  // row numbers are stored one higher.
  std::array<int16_t, kTokens * fmt_count> at{};
  // One bit per format, collected in the same pass as the index, so the format check and the
  // encoder cannot disagree.
  std::array<FormatSet, kTokens> formats{};
  bool unique = true;  // no (token, format) has two rows
  // One pass over the rows at compile time. The first row, jump without operands, stores 1 in its
  // slot, and a mnemonic with several forms gathers one format bit for each.
  constexpr RowIndex() {
    for (size_t i = 0; i < std::size(kRows); ++i) {
      const size_t t = static_cast<size_t>(kRows[i].token - kFirstToken);
      // Taken by reference, since the slot is first tested for an earlier row and then
      // overwritten.
      int16_t& slot = at[t * fmt_count + kRows[i].format];
      // This must come before the store below. A second row for the same pair would silently
      // replace the first, so the flag remembers the clash for the static_assert after the table.
      if (slot != 0) unique = false;
      slot = static_cast<int16_t>(i + 1);
      // The bits accumulate over the rows: negt has a one-register and a two-register row and ends
      // up with both bits set.
      formats[t] |= format_bit(kRows[i].format);
    }
  }
};
// Being constexpr, the index is finished before the program starts, so lookups do not depend on
// the order in which static objects are initialized.
constexpr RowIndex kIndex;
static_assert(kIndex.unique, "one encoding row per mnemonic and format");

}  // namespace

// Defines the array that the header declares extern for its inline instruction_formats. Only the
// format sets are exposed; the row index stays private to this namespace.
constexpr std::array<FormatSet, kTokens> detail::kMnemonicFormats = kIndex.formats;

// The result points into the static table, so it stays valid for the whole run and the caller must
// not free it.
const EncodingRow* find_encoding(int token, int format) {
  // The format needs its own check: a format equal to fmt_count would still index inside the table
  // for most tokens, but in the first slot of the next token.
  if (token < kFirstToken || token > kLastToken || format < 0 || format >= fmt_count) return nullptr;
  int16_t i = kIndex.at[static_cast<size_t>((token - kFirstToken) * fmt_count + format)];
  // Undoes the + 1 of the index: slot value 1 is row 0, and 0 means there is no such form.
  return i ? &kRows[i - 1] : nullptr;
}



// A view of the static table itself, not a copy, in table order.
std::span<const EncodingRow> encoding_rows() { return kRows; }

// Gathers every bit an operand can change and returns the rest. For negt with one register the
// fields cover 0x00FF0, so the mask is 0xFF00F, and 0x4233E masked with it gives back the base
// word 0x4200E.
uint32_t fixed_mask(const EncodingRow& row) {
  uint32_t fields = 0;
  // The count has to bound the loop. Unused entries are zero, which reads as reg0 into
  // fk_dest_reg, and would wrongly free bits 7:4.
  for (int i = 0; i < row.ops.count; ++i) {
    const FieldInsert& f = row.ops.at[i];
    // Lists are handled apart because their kind is a filler that would free only bits 7:4 of the
    // ten list bits.
    if (f.from == Operand::list || f.from == Operand::list_reversed) {
      fields |= kRegListMask;
    } else {
      // The signed and unsigned forms of the 10-bit constant share one field.
      fields |= field_mask(f.kind);
    }
  }
  // No insertion covers bit 7, so it is freed here. Otherwise a conditional branch with the bit
  // set would not match its own row, whose word has it clear.
  if (row.special == Special::tf_from_cond || row.special == Special::tf_from_sign) fields |= kTfBit;
  // Instruction words are 20 bits wide. Anything above bit 19 is left out of the mask, so it is
  // ignored in a match.
  return 0xFFFFFu & ~fields;
}

// The index i is not checked and must be below row.ops.count. For rows without the c10_by_sreg
// rule, first_register has no effect.
int insertion_kind(const EncodingRow& row, int i, int8_t first_register) {
  const FieldInsert& f = row.ops.at[i];
  // Only the constant changes kind; the special register's own insertion in the same row keeps the
  // kind it was given.
  if (row.special == Special::c10_by_sreg && f.from == Operand::expr) {
    int low = first_register & 15;
    // The update registers are numbered 20..23, so their low four bits are 4..7. A constant of -1
    // is thus accepted for register 21, but not for register 16, where its low 16 bits are read as
    // 65535 and exceed 1023.
    if (low >= 4 && low <= 7) return fk_const10s;
  }
  return f.kind;
}

// A linear search of the DSP keyword table alone, so a token not listed there gives null. The
// string returned belongs to that table.
const char* mnemonic_name(int token) {
  for (int i = 0; i < kDspMnemonicCount; ++i) {
    if (kDspMnemonics[i].token == token) return kDspMnemonics[i].name;
  }
  return nullptr;
}

// A token in the base table is ruled out first.
bool dsp_only(int token) {
  for (int i = 0; i < kBaseMnemonicCount; ++i) {
    if (kBaseMnemonics[i].token == token) return false;
  }
  // The name lookup doubles as a membership test on the DSP table, so a token found in neither
  // table gives false rather than counting as DSP-only.
  return mnemonic_name(token) != nullptr;
}

}  // namespace vorn
