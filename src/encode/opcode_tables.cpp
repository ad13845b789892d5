// Encoding rows of every (mnemonic, operand format) pair of both instruction
// sets. Each row is the fixed word and the operand insertions; the encoders
// and the decoder both read this table.
#include "encode/opcode_tables.h"

#include <array>
#include <cstring>

#include "lex/keywords.h"

namespace vorn {

namespace {

constexpr Operand R0 = Operand::reg0, R1 = Operand::reg1, R2 = Operand::reg2, R3 = Operand::reg3;
constexpr Operand EX = Operand::expr;
constexpr Operand LIST = Operand::list, LIST_REV = Operand::list_reversed;

// Operand lists: which operand goes into which field kind, in order (see
// FieldKind for where each kind sits in the word).
constexpr Operands kNoOps{0, {}};
constexpr Operands kAbs{1, {{EX, fk_absolute16}}};  // jpsr addr
constexpr Operands kLongBranch{1, {{EX, fk_branch14}}};  // bral target
constexpr Operands kBranch{1, {{EX, fk_branch10}}};  // brxx target[, t|f]
constexpr Operands kRnBoth{2, {{R0, fk_dest_reg}, {R0, fk_source_reg}}};  // Rn is source and result
constexpr Operands kRnSrc{1, {{R0, fk_source_reg}}};  // Rn read
constexpr Operands kRnDst{1, {{R0, fk_dest_reg}}};  // Rn written
constexpr Operands kRaToRb{2, {{R0, fk_source_reg}, {R1, fk_dest_reg}}};  // Rb = op Ra
constexpr Operands kRaRbRb{3, {{R0, fk_index_reg}, {R1, fk_source_reg}, {R1, fk_dest_reg}}};  // Rb = Ra op Rb
constexpr Operands kRaRbRc{3, {{R0, fk_index_reg}, {R1, fk_source_reg}, {R2, fk_dest_reg}}};  // Rc = Ra op Rb
constexpr Operands kRsToSr{2, {{R0, fk_source_reg}, {R1, fk_special_low}}};  // mtsr Rs, SR
constexpr Operands kSrToRd{2, {{R0, fk_special_high}, {R1, fk_dest_reg}}};  // mfsr SR, Rd
constexpr Operands kShcRn{3, {{EX, fk_shift_count}, {R0, fk_source_reg}, {R0, fk_dest_reg}}};  // shift count, Rn
constexpr Operands kBtiRn{3, {{EX, fk_bit_index}, {R0, fk_source_reg}, {R0, fk_dest_reg}}};  // bit index, Rn
constexpr Operands kShcRaRb{3, {{EX, fk_shift_count}, {R0, fk_source_reg}, {R1, fk_dest_reg}}};  // shift count, Ra, Rb
constexpr Operands kBtiRaRb{3, {{EX, fk_bit_index}, {R0, fk_source_reg}, {R1, fk_dest_reg}}};  // bit index, Ra, Rb
constexpr Operands kC8Rn{2, {{EX, fk_const8u}, {R0, fk_dest_reg}}};
constexpr Operands kC10sRn{2, {{EX, fk_const10s}, {R0, fk_dest_reg}}};
constexpr Operands kC10Sr{2, {{EX, fk_const10u}, {R0, fk_special_low}}};  // kind 24 for u0..u3
constexpr Operands kDirRn{2, {{EX, fk_direct_address}, {R0, fk_dest_reg}}};  // ldxx addr, Rd / stxx Rs, addr
constexpr Operands kPageRsAcc{3, {{EX, fk_page_offset}, {R0, fk_dest_reg}, {R1, fk_accumulator}}};
// Load/store: loads name the address first, stores the register first.
constexpr Operands kAnRd{2, {{R0, fk_address_reg}, {R1, fk_dest_reg}}};  // (An), Rd
constexpr Operands kRsAn{2, {{R0, fk_dest_reg}, {R1, fk_address_reg}}};  // Rs, (An)
constexpr Operands kOfsAnRd{3, {{EX, fk_ldst_offset}, {R0, fk_address_reg}, {R1, fk_dest_reg}}};  // (ofs, An), Rd
constexpr Operands kOfsRsAn{3, {{EX, fk_ldst_offset}, {R0, fk_dest_reg}, {R1, fk_address_reg}}};  // Rs, (ofs, An)
constexpr Operands kRxAnRd{3, {{R0, fk_index_reg}, {R1, fk_address_reg}, {R2, fk_dest_reg}}};  // (Rx, An), Rd
constexpr Operands kRsRxAn{3, {{R0, fk_dest_reg}, {R1, fk_index_reg}, {R2, fk_address_reg}}};  // Rs, (Rx, An)
constexpr Operands kAnList{2, {{R0, fk_address_reg}, {LIST, fk_dest_reg}}};  // An is the only register
constexpr Operands kAnListRev{2, {{R0, fk_address_reg}, {LIST_REV, fk_dest_reg}}};
// Multiply-accumulate memory forms: the registers are An[, Un], Rs, Acc.
constexpr Operands kAnUnRsAcc{4, {{R0, fk_address_reg}, {R1, fk_update_reg}, {R2, fk_dest_reg}, {R3, fk_accumulator}}};
constexpr Operands kUpdAnRsAcc{4, {{EX, fk_update5s}, {R0, fk_address_reg}, {R1, fk_dest_reg}, {R2, fk_accumulator}}};
constexpr Operands kOfsAnRsAcc{4, {{EX, fk_offset5u}, {R0, fk_address_reg}, {R1, fk_dest_reg}, {R2, fk_accumulator}}};

constexpr Special TF_COND = Special::tf_from_cond;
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

constexpr EncodingRow row(int16_t token, uint8_t format, uint32_t word, Operands ops,
                          Special special = NONE, const char* alphabet = nullptr) {
  return EncodingRow{token, format, word, ops, special, alphabet};
}

constexpr EncodingRow kRows[] = {
    // Format 0, no operands: 0xC0005 with the operation in bits 7:4.
    row(mn_jump, 0, 0xC0005, kNoOps),
    row(mn_jpsr, 0, 0xC0015, kNoOps),
    row(mn_rtsr, 0, 0xC0025, kNoOps),
    row(mn_rtir, 0, 0xC0035, kNoOps),
    row(mn_stop, 0, 0xC0045, kNoOps),
    row(mn_svpc, 0, 0xC0065, kNoOps),
    row(mn_rspc, 0, 0xC0075, kNoOps),
    row(mn_stie, 0, 0xC0085, kNoOps),
    row(mn_clie, 0, 0xC0095, kNoOps),
    row(mn_rsie, 0, 0xC00A5, kNoOps),
    row(mn_scie, 0, 0xC00B5, kNoOps),

    // Format 3, a target: call, long branch, conditional branches (whose
    // t/f bit 7 is the sign of the offset).
    row(mn_jpsr, 3, 0x80001, kAbs),
    row(mn_bral, 3, 0xC0001, kLongBranch),
    row(mn_brnc, 3, 0xC0009, kBranch, TF_SIGN),
    row(mn_brls, 3, 0xC000D, kBranch, TF_SIGN),
    row(mn_brcr, 3, 0xC0019, kBranch, TF_SIGN),
    row(mn_brhi, 3, 0xC001D, kBranch, TF_SIGN),
    row(mn_brno, 3, 0xC0029, kBranch, TF_SIGN),
    row(mn_brlo, 3, 0xC002D, kBranch, TF_SIGN),
    row(mn_brof, 3, 0xC0039, kBranch, TF_SIGN),
    row(mn_brge, 3, 0xC003D, kBranch, TF_SIGN),
    row(mn_brnz, 3, 0xC0049, kBranch, TF_SIGN),
    row(mn_brle, 3, 0xC004D, kBranch, TF_SIGN),
    row(mn_brzr, 3, 0xC0059, kBranch, TF_SIGN),
    row(mn_brgt, 3, 0xC005D, kBranch, TF_SIGN),
    row(mn_brps, 3, 0xC0069, kBranch, TF_SIGN),
    row(mn_brng, 3, 0xC0079, kBranch, TF_SIGN),
    row(mn_brlc, 3, 0xC007D, kBranch, TF_SIGN),

    // Format 4, target and t or f: the t/f bit comes from the condition.
    row(mn_brnc, 4, 0xC0009, kBranch, TF_COND),
    row(mn_brls, 4, 0xC000D, kBranch, TF_COND),
    row(mn_brcr, 4, 0xC0019, kBranch, TF_COND),
    row(mn_brhi, 4, 0xC001D, kBranch, TF_COND),
    row(mn_brno, 4, 0xC0029, kBranch, TF_COND),
    row(mn_brlo, 4, 0xC002D, kBranch, TF_COND),
    row(mn_brof, 4, 0xC0039, kBranch, TF_COND),
    row(mn_brge, 4, 0xC003D, kBranch, TF_COND),
    row(mn_brnz, 4, 0xC0049, kBranch, TF_COND),
    row(mn_brle, 4, 0xC004D, kBranch, TF_COND),
    row(mn_brzr, 4, 0xC0059, kBranch, TF_COND),
    row(mn_brgt, 4, 0xC005D, kBranch, TF_COND),
    row(mn_brps, 4, 0xC0069, kBranch, TF_COND),
    row(mn_brng, 4, 0xC0079, kBranch, TF_COND),
    row(mn_brlc, 4, 0xC007D, kBranch, TF_COND),

    // Format 6, one register.
    row(mn_negt, 6, 0x4200E, kRnBoth),
    row(mn_absl, 6, 0x4300E, kRnBoth),
    row(mn_invt, 6, 0x4400E, kRnBoth),
    row(mn_clzr, 6, 0x4500E, kRnBoth),
    row(mn_sxbt, 6, 0x4600E, kRnBoth),
    row(mn_sxsh, 6, 0x4700E, kRnBoth),
    row(mn_sbcf, 6, 0x4800E, kRnBoth),
    row(mn_adcf, 6, 0x4900E, kRnBoth),
    row(mn_clipd, 6, 0x4C00E, kRnBoth),
    row(mn_clshd, 6, 0x4D00E, kRnBoth),
    row(mn_clubd, 6, 0x4E00E, kRnBoth),
    row(mn_cpcf, 6, 0x4A00E, kRnSrc),
    row(mn_mtdp, 6, 0x5100E, kRnSrc),
    row(mn_mfdp, 6, 0x5000E, kRnDst),

    // Format 7, two registers: unary and compare (Ra source, Rb result) ...
    row(mn_move, 7, 0x4000E, kRaToRb),
    row(mn_negt, 7, 0x4200E, kRaToRb),
    row(mn_absl, 7, 0x4300E, kRaToRb),
    row(mn_invt, 7, 0x4400E, kRaToRb),
    row(mn_clzr, 7, 0x4500E, kRaToRb),
    row(mn_sxbt, 7, 0x4600E, kRaToRb),
    row(mn_sxsh, 7, 0x4700E, kRaToRb),
    row(mn_sbcf, 7, 0x4800E, kRaToRb),
    row(mn_adcf, 7, 0x4900E, kRaToRb),
    row(mn_comp, 7, 0x5800E, kRaToRb),
    row(mn_cmpc, 7, 0x5900E, kRaToRb),
    row(mn_clipd, 7, 0x4C00E, kRaToRb),
    row(mn_clshd, 7, 0x4D00E, kRaToRb),
    row(mn_clubd, 7, 0x4E00E, kRaToRb),
    // ... and the short form of the three-register operations (Rb op= Ra).
    row(mn_shlz, 7, 0x00002, kRaRbRb),
    row(mn_shru, 7, 0x10002, kRaRbRb),
    row(mn_shlf, 7, 0x20002, kRaRbRb),
    row(mn_shrs, 7, 0x30002, kRaRbRb),
    row(mn_btcl, 7, 0x40002, kRaRbRb),
    row(mn_btts, 7, 0x50002, kRaRbRb),
    row(mn_btst, 7, 0x60002, kRaRbRb),
    row(mn_bttg, 7, 0x70002, kRaRbRb),
    row(mn_subf, 7, 0x0000A, kRaRbRb),
    row(mn_addt, 7, 0x1000A, kRaRbRb),
    row(mn_subc, 7, 0x2000A, kRaRbRb),
    row(mn_addc, 7, 0x3000A, kRaRbRb),
    row(mn_andb, 7, 0x5000A, kRaRbRb),
    row(mn_iorb, 7, 0x6000A, kRaRbRb),
    row(mn_xorb, 7, 0x7000A, kRaRbRb),
    row(mn_mult, 7, 0x0000E, kRaRbRb),
    row(mn_mlhu, 7, 0x2000E, kRaRbRb),
    row(mn_mlhs, 7, 0x3000E, kRaRbRb),
    row(mn_subsd, 7, 0x6000E, kRaRbRb),
    row(mn_addsd, 7, 0x7000E, kRaRbRb),

    // Format 8, three registers: operation in bits 18:16, group in 3:0.
    row(mn_shlz, 8, 0x00002, kRaRbRc),
    row(mn_shru, 8, 0x10002, kRaRbRc),
    row(mn_shlf, 8, 0x20002, kRaRbRc),
    row(mn_shrs, 8, 0x30002, kRaRbRc),
    row(mn_btcl, 8, 0x40002, kRaRbRc),
    row(mn_btst, 8, 0x60002, kRaRbRc),
    row(mn_bttg, 8, 0x70002, kRaRbRc),
    row(mn_subf, 8, 0x0000A, kRaRbRc),
    row(mn_addt, 8, 0x1000A, kRaRbRc),
    row(mn_subc, 8, 0x2000A, kRaRbRc),
    row(mn_addc, 8, 0x3000A, kRaRbRc),
    row(mn_andb, 8, 0x5000A, kRaRbRc),
    row(mn_iorb, 8, 0x6000A, kRaRbRc),
    row(mn_xorb, 8, 0x7000A, kRaRbRc),
    row(mn_mult, 8, 0x0000E, kRaRbRc),
    row(mn_mlhu, 8, 0x2000E, kRaRbRc),
    row(mn_mlhs, 8, 0x3000E, kRaRbRc),
    row(mn_subsd, 8, 0x6000E, kRaRbRc),
    row(mn_addsd, 8, 0x7000E, kRaRbRc),

    // Formats 9 and 10, special-register moves.
    row(mn_mtsr, 9, 0x5300E, kRsToSr),
    row(mn_mfsr, 10, 0x5200E, kSrToRd),

    // Format 11, a constant (or direct address) and one register.
    row(mn_shlz, 11, 0x00006, kShcRn),
    row(mn_shru, 11, 0x10006, kShcRn),
    row(mn_shlf, 11, 0x20006, kShcRn),
    row(mn_shrs, 11, 0x30006, kShcRn),
    row(mn_btcl, 11, 0x40006, kBtiRn),
    row(mn_btts, 11, 0x50006, kBtiRn),
    row(mn_btst, 11, 0x60006, kBtiRn),
    row(mn_bttg, 11, 0x70006, kBtiRn),
    row(mn_subf, 11, 0x80002, kC8Rn),
    row(mn_addt, 11, 0x80102, kC8Rn),
    row(mn_addh, 11, 0x80302, kC8Rn),
    row(mn_mlcu, 11, 0x80402, kC8Rn),
    row(mn_andb, 11, 0x80502, kC8Rn),
    row(mn_iorb, 11, 0x80602, kC8Rn),
    row(mn_xorb, 11, 0x80702, kC8Rn),
    row(mn_move, 11, 0x80006, kC10sRn),
    row(mn_mvsr, 11, 0x80106, kC10sRn),
    row(mn_comp, 11, 0x8000A, kC10sRn),
    row(mn_ldbt, 11, LDBT, kDirRn),
    row(mn_ldsh, 11, LDSH, kDirRn),

    // Format 12, a constant and two registers.
    row(mn_shlz, 12, 0x00006, kShcRaRb),
    row(mn_shru, 12, 0x10006, kShcRaRb),
    row(mn_shlf, 12, 0x20006, kShcRaRb),
    row(mn_shrs, 12, 0x30006, kShcRaRb),
    row(mn_btcl, 12, 0x40006, kBtiRaRb),
    row(mn_btst, 12, 0x60006, kBtiRaRb),
    row(mn_bttg, 12, 0x70006, kBtiRaRb),
    row(mn_mlnsd, 12, M_PAGE | MLNSD, kPageRsAcc),
    row(mn_mlhsd, 12, M_PAGE | MLHSD, kPageRsAcc),
    row(mn_massd, 12, M_PAGE | MASSD, kPageRsAcc),
    row(mn_macsd, 12, M_PAGE | MACSD, kPageRsAcc),
    row(mn_msnsd, 12, M_PAGE | MSNSD, kPageRsAcc),
    row(mn_mshsd, 12, M_PAGE | MSHSD, kPageRsAcc),
    row(mn_msssd, 12, M_PAGE | MSSSD, kPageRsAcc),
    row(mn_msasd, 12, M_PAGE | MSASD, kPageRsAcc),

    // Format 13, a constant into a special register.
    row(mn_mtsr, 13, 0x8000E, kC10Sr, C10_SR),

    // Formats 15..31, loads (even formats) and stores (odd formats).
    row(mn_stbt, 15, STBT, kDirRn),
    row(mn_stsh, 15, STSH, kDirRn),
    row(mn_ldbt, 16, LDBT | M_IND, kAnRd),
    row(mn_ldsh, 16, LDSH | M_IND, kAnRd),
    row(mn_stbt, 17, STBT | M_IND, kRsAn),
    row(mn_stsh, 17, STSH | M_IND, kRsAn),
    row(mn_ldbt, 18, LDBT | M_PINC, kAnRd),
    row(mn_ldsh, 18, LDSH | M_PINC, kAnRd),
    row(mn_stbt, 19, STBT | M_PINC, kRsAn),
    row(mn_stsh, 19, STSH | M_PINC, kRsAn),
    row(mn_ldbt, 20, LDBT | M_PDEC, kAnRd),
    row(mn_ldsh, 20, LDSH | M_PDEC, kAnRd),
    row(mn_stbt, 21, STBT | M_PDEC, kRsAn),
    row(mn_stsh, 21, STSH | M_PDEC, kRsAn),
    row(mn_ldbt, 22, LDBT | M_PUPD, kAnRd),
    row(mn_ldsh, 22, LDSH | M_PUPD, kAnRd),
    row(mn_stbt, 23, STBT | M_PUPD, kRsAn),
    row(mn_stsh, 23, STSH | M_PUPD, kRsAn),
    row(mn_ldbt, 24, LDBT | M_IND, kOfsAnRd),
    row(mn_ldsh, 24, LDSH | M_IND, kOfsAnRd),
    row(mn_stbt, 25, STBT | M_IND, kOfsRsAn),
    row(mn_stsh, 25, STSH | M_IND, kOfsRsAn),
    row(mn_ldbt, 26, LDBT | M_IDX, kRxAnRd),
    row(mn_ldsh, 26, LDSH | M_IDX, kRxAnRd),
    row(mn_stbt, 27, STBT | M_IDX, kRsRxAn),
    row(mn_stsh, 27, STSH | M_IDX, kRsRxAn),
    row(mn_ldbt, 28, LDBT | M_LIST, kAnList, NONE, reglist_bt),
    row(mn_ldsh, 28, LDSH | M_LIST, kAnList, NONE, reglist_sh),
    row(mn_stbt, 29, STBT | M_LIST, kAnList, NONE, reglist_bt),
    row(mn_stsh, 29, STSH | M_LIST, kAnList, NONE, reglist_sh),
    row(mn_ldbt, 30, LDBT | M_LIST_DEC, kAnListRev, NONE, reglist_bt),
    row(mn_ldsh, 30, LDSH | M_LIST_DEC, kAnListRev, NONE, reglist_sh),
    row(mn_stbt, 31, STBT | M_LIST_DEC, kAnListRev, NONE, reglist_bt),
    row(mn_stsh, 31, STSH | M_LIST_DEC, kAnListRev, NONE, reglist_sh),

    // Formats 32..34, multiply-accumulate through memory.
    row(mn_mlnsd, 32, M_UREG | MLNSD, kAnUnRsAcc),
    row(mn_mlhsd, 32, M_UREG | MLHSD, kAnUnRsAcc),
    row(mn_massd, 32, M_UREG | MASSD, kAnUnRsAcc),
    row(mn_macsd, 32, M_UREG | MACSD, kAnUnRsAcc),
    row(mn_msnsd, 32, M_UREG | MSNSD, kAnUnRsAcc),
    row(mn_mshsd, 32, M_UREG | MSHSD, kAnUnRsAcc),
    row(mn_msssd, 32, M_UREG | MSSSD, kAnUnRsAcc),
    row(mn_msasd, 32, M_UREG | MSASD, kAnUnRsAcc),
    row(mn_mlnsd, 33, M_UPD | MLNSD, kUpdAnRsAcc),
    row(mn_mlhsd, 33, M_UPD | MLHSD, kUpdAnRsAcc),
    row(mn_massd, 33, M_UPD | MASSD, kUpdAnRsAcc),
    row(mn_macsd, 33, M_UPD | MACSD, kUpdAnRsAcc),
    row(mn_msnsd, 33, M_UPD | MSNSD, kUpdAnRsAcc),
    row(mn_mshsd, 33, M_UPD | MSHSD, kUpdAnRsAcc),
    row(mn_msssd, 33, M_UPD | MSSSD, kUpdAnRsAcc),
    row(mn_msasd, 33, M_UPD | MSASD, kUpdAnRsAcc),
    row(mn_mlnsd, 34, M_OFS | MLNSD, kOfsAnRsAcc),
    row(mn_mlhsd, 34, M_OFS | MLHSD, kOfsAnRsAcc),
    row(mn_massd, 34, M_OFS | MASSD, kOfsAnRsAcc),
    row(mn_macsd, 34, M_OFS | MACSD, kOfsAnRsAcc),
    row(mn_msnsd, 34, M_OFS | MSNSD, kOfsAnRsAcc),
    row(mn_mshsd, 34, M_OFS | MSHSD, kOfsAnRsAcc),
    row(mn_msssd, 34, M_OFS | MSSSD, kOfsAnRsAcc),
    row(mn_msasd, 34, M_OFS | MSASD, kOfsAnRsAcc),
};

constexpr int kFirstToken = 400;
constexpr int kLastToken = 512;
constexpr int kFormats = 35;

// Row index + 1 for each (token, format); 0 where the mnemonic has no form.
struct RowIndex {
  std::array<int16_t, (kLastToken - kFirstToken + 1) * kFormats> at{};
  constexpr RowIndex() {
    for (size_t i = 0; i < std::size(kRows); ++i) {
      at[static_cast<size_t>((kRows[i].token - kFirstToken) * kFormats + kRows[i].format)] =
          static_cast<int16_t>(i + 1);
    }
  }
};
constexpr RowIndex kIndex;

}  // namespace

const EncodingRow* find_encoding(int token, int format) {
  if (token < kFirstToken || token > kLastToken || format < 0 || format >= kFormats) return nullptr;
  int16_t i = kIndex.at[static_cast<size_t>((token - kFirstToken) * kFormats + format)];
  return i ? &kRows[i - 1] : nullptr;
}

std::span<const EncodingRow> encoding_rows() { return kRows; }

uint32_t fixed_mask(const EncodingRow& row) {
  uint32_t fields = 0;
  for (int i = 0; i < row.ops.count; ++i) {
    const FieldInsert& f = row.ops.at[i];
    if (f.from == Operand::list || f.from == Operand::list_reversed) {
      fields |= kRegListMask;
    } else {
      // The signed and unsigned forms of the 10-bit constant share one field.
      fields |= field_mask(f.kind);
    }
  }
  if (row.special == Special::tf_from_cond || row.special == Special::tf_from_sign) fields |= kTfBit;
  return 0xFFFFFu & ~fields;
}

int insertion_kind(const EncodingRow& row, int i, int8_t first_register) {
  const FieldInsert& f = row.ops.at[i];
  if (row.special == Special::c10_by_sreg && f.from == Operand::expr) {
    int low = first_register & 15;
    if (low >= 4 && low <= 7) return fk_const10s;
  }
  return f.kind;
}

const char* mnemonic_name(int token) {
  for (int i = 0; i < kDspMnemonicCount; ++i) {
    if (kDspMnemonics[i].token == token) return kDspMnemonics[i].name;
  }
  return nullptr;
}

bool dsp_only(int token) {
  for (int i = 0; i < kBaseMnemonicCount; ++i) {
    if (kBaseMnemonics[i].token == token) return false;
  }
  return mnemonic_name(token) != nullptr;
}

}  // namespace vorn
