// Token codes shared by the scanner, the keyword tables and the operand
// parser. Single characters are their own code (33..126); keywords have the
// the codes below, which the keyword tables give their names.
#pragma once

#include <cstdint>

namespace vorn {

enum : uint16_t {
  tok_none = 0,       // no token held; also the code after an illegal first character
  tok_error = 1,      // the parser's error symbol
  tok_ident = 256,
  tok_string = 257,
  tok_number = 258,   // number or character constant
  tok_lfwd = 261,     // digits directly followed by "f"
  tok_lbwd = 262,     // digits directly followed by "b"
  tok_shr = 300,      // ">>"
  tok_shl = 301,      // "<<"
  tok_eq = 320,       // "=="
  tok_ne = 321,       // "!="
  tok_le = 322,       // "<="
  tok_ge = 323,       // ">="
  tok_land = 324,     // "&&"
  tok_lor = 325,      // "||"
  tok_defined = 326,  // the identifier "defined" in an operand field
  tok_eol = 65535,    // end of line (also a ";" comment)
};

// Register and operand keyword tokens. A register's number in the operand
// record is its token - tok_r0: r0..rf 0..15, the special registers 16..31,
// base and dsp 32, 33, f and t 48, 49.
enum : uint16_t {
  tok_r0 = 700, tok_r1, tok_r2, tok_r3, tok_r4, tok_r5, tok_r6, tok_r7,
  tok_r8, tok_r9, tok_ra, tok_rb, tok_rc, tok_rd, tok_re, tok_rf,
  tok_cc = 716, tok_cs, tok_lc, tok_ep,
  tok_u0 = 720, tok_u1, tok_u2, tok_u3,
  tok_ae0 = 724, tok_ae1, tok_ae2, tok_ae3,
  tok_sa = 728, tok_ia, tok_ta, tok_id,
  tok_base = 732, tok_dsp = 733,
  tok_f = 748, tok_t = 749,
};

// Mnemonic tokens of both instruction sets, by operation group.
enum MnemonicToken : int16_t {
  mn_ldbt = 400, mn_ldsh = 401, mn_stbt = 402, mn_stsh = 403,
  mn_jump = 410, mn_jpsr = 411, mn_rtsr = 412, mn_rtir = 413, mn_stop = 414,
  mn_svpc = 415, mn_rspc = 416,
  mn_brlc = 417, mn_brnc = 418, mn_brcr = 419, mn_brlo = 420, mn_brge = 421,
  mn_brno = 422, mn_brof = 423, mn_brps = 424, mn_brng = 425, mn_brnz = 426,
  mn_brzr = 427, mn_brle = 428, mn_brgt = 429, mn_brls = 430, mn_brhi = 431,
  mn_bral = 432,
  mn_stie = 433, mn_clie = 434, mn_rsie = 435, mn_scie = 436,
  mn_shlz = 450, mn_shru = 451, mn_shlf = 452, mn_shrs = 453, mn_mlcu = 454,
  mn_mult = 455, mn_mlhu = 456, mn_mlhs = 457, mn_andb = 458, mn_iorb = 459,
  mn_xorb = 460, mn_addt = 461, mn_adcf = 462, mn_addc = 463, mn_addh = 464,
  mn_subf = 465, mn_subc = 466, mn_sbcf = 467, mn_comp = 468, mn_cmpc = 469,
  mn_cpcf = 470, mn_clzr = 471, mn_invt = 472, mn_absl = 473, mn_negt = 474,
  mn_sxbt = 475, mn_sxsh = 476, mn_move = 477, mn_mvsr = 478, mn_mfsr = 479,
  mn_mtsr = 480, mn_mfdp = 481, mn_mtdp = 482, mn_btst = 483, mn_btcl = 484,
  mn_bttg = 485, mn_btts = 486,
  // DSP set only.
  mn_mlnsd = 500, mn_mlhsd = 501, mn_massd = 502, mn_macsd = 503,
  mn_msnsd = 504, mn_mshsd = 505, mn_msssd = 506, mn_msasd = 507,
  mn_subsd = 508, mn_addsd = 509, mn_clipd = 510, mn_clshd = 511,
  mn_clubd = 512,
};

// Directive tokens.
enum : uint16_t {
  tok_text = 680,
  tok_data = 681,
  tok_org = 682,
  tok_include = 683,
  tok_isa = 684,
  tok_byte = 685,
  tok_short = 686,
  tok_long = 687,
  tok_ascii = 688,
  tok_asciz = 689,
  tok_set = 690,
  tok_p2align = 691,
  tok_adrofs = 692,
  tok_space = 693,
  tok_assign = 694,
  tok_assert = 695,
  tok_warning = 696,
  tok_incbin = 697,
  // The directives of macros, conditional assembly and repetition.
  tok_macro = 760,
  tok_endm = 761,
  tok_exitm = 762,
  tok_if = 763,
  tok_elif = 764,
  tok_else = 765,
  tok_endif = 766,
  tok_ifdef = 767,
  tok_ifndef = 768,
  tok_rept = 769,
  tok_irp = 770,
  tok_endr = 771,
  tok_error_directive = 772,
};

}  // namespace vorn
