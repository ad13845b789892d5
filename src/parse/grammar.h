// The grammar of the operand field, written once as plain data.
//
// tools/lrgen builds the parser tables (lr_engine.h) from it; the action
// routine uses the action codes. The order of the productions matters: the
// table construction visits them in this order, so reordering them changes
// the tables.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "diag/messages.h"
#include "lex/tokens.h"
#include "parse/operand_format.h"

namespace vorn::grammar {

// Nonterminals. Their numbers share the symbol space with the tokens and lie
// in the gaps that the scanner leaves free.
enum : uint16_t {
  // Left side of productions 1 to 36: the empty field, one production for each operand shape, and
  // the error form. It appears on no right side, so reducing to it finishes the field, and the
  // action of that reduction settles the format.
  nt_opfield = 259,  // the whole operand field (start symbol)
  // Three or more expressions. "1, 2, 3" becomes nt_expr1 for "1", nt_expr2 for "1, 2" and
  // nt_exprlist once the third is reduced; a fourth extends the list through the left-recursive
  // production 37.
  nt_exprlist = 260,
  // One expression that has been stored in the record. The forms that begin with an expression
  // start from this symbol, so the value is stored once, before the token after the comma shows
  // whether a register, a condition, a special register or another expression follows.
  nt_expr1 = 263,
  nt_exprcond = 264,
  nt_expr2 = 265,
  nt_strop = 266,
  nt_reg1 = 267,
  // Kept apart from nt_reg1 so that base and dsp are accepted only as a sole operand, although
  // both forms end up with the same format, fmt_reg.
  nt_isaop = 268,
  nt_reg2 = 269,
  // Built on nt_reg2 and not spelled out from three registers: the first two are already reduced
  // and stored when the second comma is read. nt_con_reg2 and nt_disp_reg2 extend their
  // two-operand forms in the same way.
  nt_reg3 = 270,
  nt_reg_sreg = 271,
  nt_sreg_reg = 272,
  nt_con_reg = 273,
  nt_con_reg2 = 274,
  nt_con_sreg = 275,
  nt_reg_con = 276,
  nt_ind_reg = 277,
  nt_reg_ind = 278,
  nt_pinc_reg = 279,
  nt_reg_pinc = 280,
  nt_pdec_reg = 281,
  nt_reg_pdec = 282,
  nt_pupd_reg = 283,
  nt_reg_pupd = 284,
  nt_disp_reg = 285,
  nt_reg_disp = 286,
  nt_idx_reg = 287,
  nt_reg_idx = 288,
  // The string side is nt_strop, the same symbol as a lone string operand, so the text is saved by
  // act_strop whether the string stands alone, after a post-increment or before one.
  nt_pinc_str = 289,
  nt_str_pinc = 290,
  nt_pdec_str = 291,
  nt_str_pdec = 292,
  nt_umod_reg2 = 293,
  // (Rh, e)* and two registers. It parts from nt_umod_reg2 only after "(Rh,": an update register
  // there leads to nt_umod, an expression to nt_cmod.
  nt_cmod_reg2 = 294,
  nt_disp_reg2 = 295,
  // A computed value that is not yet stored in the record. Storing is left to the enclosing
  // production (nt_expr1, nt_expr2, nt_disp or nt_cmod), so the parts of an expression never show
  // up as operands of their own.
  nt_expr = 296,
  nt_cond = 297,
  // Any general register. r0..r7 are stored by this symbol's own productions; r8..rf are stored
  // when nt_hreg is reduced, and the step from nt_hreg to nt_greg has act_none, so that a high
  // register is not stored twice.
  nt_greg = 298,
  nt_isaname = 299,
  // Includes u0..u3 by way of nt_ureg, again with act_none on the step between them, because the
  // nt_ureg production has already stored the register.
  nt_sreg = 302,
  // "(Rh)", the common core of nt_postinc, nt_predec and nt_postupd, which only add a "+", "-" or
  // "*". It takes nt_hreg, so r0..r7 cannot be used for these forms.
  nt_indir = 303,
  nt_postinc = 304,
  nt_predec = 305,
  nt_postupd = 306,
  nt_disp = 307,
  nt_indexed = 308,
  nt_umod = 309,
  nt_cmod = 310,
  nt_hreg = 311,
  nt_ureg = 312,
  // The operand level below nt_expr: numbers, symbols, parentheses and the unary forms. "!" takes
  // an nt_term where the other unary operators take an nt_expr, so "!0 + 1" is (!0) + 1 = 2, while
  // "~1 + 1" is ~(1 + 1) = -3.
  nt_term = 313,
  // An identifier whose text is saved but whose value has not been asked for. This lets
  // "defined(name)" use the name without the value lookup that act_symval does for an ordinary
  // symbol.
  nt_symref = 314,
};

// Terminals that tokens.h does not name.
enum : uint16_t {
  // Single-character tokens are their own character codes. These lie well below 259, where the
  // nonterminals start, so the two sets cannot collide in the shared symbol space.
  t_percent = '%',
  t_amp = '&',
  t_lpar = '(',
  t_rpar = ')',
  t_star = '*',
  t_plus = '+',
  t_comma = ',',
  t_minus = '-',
  t_slash = '/',
  t_caret = '^',
  t_bar = '|',
  t_tilde = '~',
  t_bang = '!',
  t_dot = '.',
  t_less = '<',
  t_greater = '>',
};

// Action codes passed to the action routine in Parser::action_code.
enum Action : uint8_t {
  // For productions that only group symbols. The helpers at the end of the namespace answer
  // "nothing" for it: format -1, register 0, report -1.
  act_none = 0,
  // Set the operand-format code of the whole field (see format_of_action).
  act_opf_empty = 1,
  // From here to act_opf_disp_reg2 the codes run without gaps in the order of detail::opf_formats,
  // which is indexed by code - 1. Inserting or moving a code means making the same change in that
  // array.
  act_opf_exprlist = 2,
  act_opf_expr1 = 3,
  act_opf_exprcond = 4,
  act_opf_expr2 = 5,
  act_opf_strop = 6,
  act_opf_reg1 = 7,
  act_opf_isaop = 8,
  act_opf_reg2 = 9,
  act_opf_reg3 = 10,
  act_opf_reg_sreg = 11,
  act_opf_sreg_reg = 12,
  act_opf_con_reg = 13,
  act_opf_con_reg2 = 14,
  act_opf_con_sreg = 15,
  act_opf_reg_con = 16,
  act_opf_ind_reg = 17,
  act_opf_reg_ind = 18,
  act_opf_pinc_reg = 19,
  act_opf_reg_pinc = 20,
  act_opf_pdec_reg = 21,
  act_opf_reg_pdec = 22,
  act_opf_pupd_reg = 23,
  act_opf_reg_pupd = 24,
  act_opf_disp_reg = 25,
  act_opf_reg_disp = 26,
  act_opf_idx_reg = 27,
  act_opf_reg_idx = 28,
  act_opf_pinc_str = 29,
  act_opf_str_pinc = 30,
  act_opf_pdec_str = 31,
  act_opf_str_pdec = 32,
  act_opf_umod_reg2 = 33,
  act_opf_cmod_reg2 = 34,
  act_opf_disp_reg2 = 35,
  // Follows the format codes directly but is not one of them: format_of_action gives -1 for it,
  // and report_of_action gives the syntax message.
  act_opf_error = 36,       // operand syntax
  // Must run before act_symval, act_defined or any other use of the name, which it does because
  // nt_symref is reduced before the production that contains it.
  act_symref = 37,          // save the identifier text
  act_indir_err = 38,       // ')' missing
  // Here the expression is the whole right side; in act_expr2 it is the third of three symbols.
  // Both find it at the top of the stack, which is why counting from the end suits them.
  act_expr1 = 39,           // store the expression (last symbol)
  act_expr2 = 40,           // store the expression (last symbol)
  // The error productions share their left side with the correct form. "r1, <error>" is still
  // reduced to nt_reg2, so the parse of the field can go on after the report.
  act_reg2_err = 41,        // register expected
  act_reg3_err = 42,        // register expected
  act_sreg_reg_err = 43,    // register expected
  act_con_reg2_err = 44,    // register expected
  act_ind_reg_err = 45,     // operand syntax
  act_pinc_reg_err = 46,    // operand syntax
  act_strop = 47,           // save the string text
  act_pdec_reg_err = 48,    // operand syntax
  act_pupd_reg_err = 49,    // operand syntax
  // The right side is "(", expression, ",", register, ")". The register is stored when nt_hreg is
  // reduced, ahead of this action, so the record gets the register first and the expression
  // second. DirectParse::bracketed stores them in that order as well.
  act_disp = 50,            // store the expression (fourth symbol from the end)
  act_disp_err = 51,        // ')' missing
  act_disp_reg_err = 52,    // operand syntax
  act_indexed_err = 53,     // ')' missing
  act_idx_reg_err = 54,     // operand syntax
  act_umod_ureg_err = 55,   // update register expected
  act_umod_star_err = 56,   // '*' expected
  act_umod_reg2_err = 57,   // operand syntax
  act_disp_reg2_err = 58,   // operand syntax
  // The right side is "(", register, ",", expression, ")", "*", which puts the expression third
  // from the end. The action waits for the "*", since without it the operand is not this form.
  act_cmod = 59,            // store the expression (third symbol from the end)
  act_cmod_star_err = 60,   // '*' expected
  act_cmod_reg2_err1 = 61,  // operand syntax
  act_cmod_reg2_err2 = 62,  // operand syntax
  // Store a register (see register_of_action): r0..r7, r8..rf, the special
  // registers, u0..u3, base and dsp, t and f.
  act_reg_r0 = 63,
  // Codes are consecutive within each group, and the productions add the offset: rb is act_reg_r8
  // + 3 = 74. The groups also join up, r0..r7 at 63..70, r8..rf at 71..78, cc..id at 79..90 and
  // u0..u3 at 91..94.
  act_reg_r8 = 71,
  act_reg_cc = 79,
  act_reg_u0 = 91,
  act_reg_base = 95,
  act_reg_dsp = 96,
  act_reg_t = 97,
  act_reg_f = 98,
  // Upper bound of the register codes, used by make_register_tokens. A register code added past
  // act_reg_f has to move it, or the new register is left out of the lookup table.
  act_reg_last = 98,
  // Binary operators; each is followed by the code of its error production
  // (expression syntax).
  act_add = 99, act_add_err,
  // An enumerator without a value is one more than its neighbour, so operators take the odd codes
  // and their error forms the even ones. report_of_action relies on this alternation.
  act_sub = 101, act_sub_err,
  act_mul = 103, act_mul_err,
  act_div = 105, act_div_err,
  act_mod = 107, act_mod_err,
  act_and = 109, act_and_err,
  act_or = 111, act_or_err,
  act_xor = 113, act_xor_err,
  act_shr = 115, act_shr_err,
  act_shl = 117, act_shl_err,
  // Passes the value up from nt_term to nt_expr, the two nonterminals that carry one.
  act_term = 119,       // value of the term
  act_number = 120,     // value of the number just scanned
  act_symval = 121,     // value of the identifier saved by act_symref
  act_lfwd = 122,       // value of a forward local-label reference
  act_lbwd = 123,       // value of a backward local-label reference
  act_paren = 124,      // value of the parenthesised expression
  act_paren_err = 125,  // expression syntax
  // The operand is a whole nt_expr, so precedence decides where it ends. The production has the
  // level of "-", 9: "-a * b" is -(a * b) because "*" is at 10, and "-a + b" is (-a) + b because
  // an equal level reduces first.
  act_neg = 126,        // negated value
  act_neg_err = 127,    // expression syntax
  // Leaves the value as it is. The direct parse has no case for a leading "+", so an operand such
  // as "+5" is always parsed by the engine.
  act_pos = 128,        // value of the expression
  act_pos_err = 129,    // expression syntax
  // "~" has no precedence level, so no operator after it makes the complement reduce early; it
  // covers the rest of the expression. DirectParse::primary copies this by parsing a full
  // expression after "~".
  act_not = 130,        // bitwise complement
  // Comparisons and logical operators, like the binary operators above;
  // each value is 1 or 0.
  act_eq = 131, act_eq_err,
  act_ne = 133, act_ne_err,
  act_lt = 135, act_lt_err,
  act_le = 137, act_le_err,
  act_gt = 139, act_gt_err,
  act_ge = 141, act_ge_err,
  act_land = 143, act_land_err,
  act_lor = 145, act_lor_err,
  // The codes from here on are not operator and error pairs in the range that report_of_action
  // tests by parity, so act_lnot_err and act_defined_err need cases of their own there.
  act_lnot = 147,       // 1 when the operand is 0
  act_lnot_err = 148,   // report 35
  // Like "!" and "defined", "." is a term that DirectParse::atom does not know; a field that uses
  // one is declined there and parsed by the engine.
  act_here = 149,       // the address of the current line
  act_defined = 150,    // 1 when the name saved by act_symref is defined above the line
  act_defined_err = 151,  // report 35
  // Chosen when no "(" follows the word. A "(" can never follow a complete term in this grammar,
  // so one token of lookahead is enough to tell this production from the act_defined ones.
  act_defined_name = 152,  // a symbol named "defined": its value
  // Also the size of detail::register_tokens and the bound checked by register_of_action, so it
  // must stay above every code in use. The codes are held in a uint8_t, which leaves room up to
  // 255.
  act_count = 153,      // one past the highest code
};

// One rule: the left side is replaced by the symbols of the right side, and the action runs when
// the rule is reduced.
struct Production {
  uint16_t lhs;
  // Aggregate initialization fills the unused places with 0, which is what ends a short right
  // side. Symbol number 0 can therefore not be written in a production.
  uint16_t rhs[6];  // right side, ended by 0 when shorter than 6
  // Entries such as act_reg_r0 + 1 are of type int, but they are constants that fit in a uint8_t,
  // so the braces accept them without a cast.
  uint8_t action;

  // Number of symbols on the right side: 0 for the empty field, 1 for a register, and 6 for "(Rh,
  // Un)*".
  constexpr int length() const {
    // The bound in the loop is tested before the element, because a right side of six symbols has
    // no ending 0 and reading rhs[6] would run past the array.
    int n = 0;
    while (n < 6 && rhs[n] != 0) ++n;
    return n;
  }
};

// The productions, numbered from 1: productions[0] is production 1.
inline constexpr Production productions[] = {
    {nt_opfield, {}, act_opf_empty},  // 1
    {nt_opfield, {nt_exprlist}, act_opf_exprlist},
    {nt_opfield, {nt_expr1}, act_opf_expr1},
    {nt_opfield, {nt_exprcond}, act_opf_exprcond},
    {nt_opfield, {nt_expr2}, act_opf_expr2},
    {nt_opfield, {nt_strop}, act_opf_strop},
    {nt_opfield, {nt_reg1}, act_opf_reg1},
    {nt_opfield, {nt_isaop}, act_opf_isaop},
    {nt_opfield, {nt_reg2}, act_opf_reg2},  // 9
    {nt_opfield, {nt_reg3}, act_opf_reg3},
    {nt_opfield, {nt_reg_sreg}, act_opf_reg_sreg},
    {nt_opfield, {nt_sreg_reg}, act_opf_sreg_reg},
    {nt_opfield, {nt_con_reg}, act_opf_con_reg},
    {nt_opfield, {nt_con_reg2}, act_opf_con_reg2},
    {nt_opfield, {nt_con_sreg}, act_opf_con_sreg},
    {nt_opfield, {nt_reg_con}, act_opf_reg_con},
    {nt_opfield, {nt_ind_reg}, act_opf_ind_reg},
    {nt_opfield, {nt_reg_ind}, act_opf_reg_ind},
    {nt_opfield, {nt_pinc_reg}, act_opf_pinc_reg},
    {nt_opfield, {nt_reg_pinc}, act_opf_reg_pinc},
    {nt_opfield, {nt_pdec_reg}, act_opf_pdec_reg},
    {nt_opfield, {nt_reg_pdec}, act_opf_reg_pdec},
    {nt_opfield, {nt_pupd_reg}, act_opf_pupd_reg},
    {nt_opfield, {nt_reg_pupd}, act_opf_reg_pupd},
    {nt_opfield, {nt_disp_reg}, act_opf_disp_reg},
    {nt_opfield, {nt_reg_disp}, act_opf_reg_disp},
    {nt_opfield, {nt_idx_reg}, act_opf_idx_reg},
    {nt_opfield, {nt_reg_idx}, act_opf_reg_idx},
    {nt_opfield, {nt_pinc_str}, act_opf_pinc_str},
    {nt_opfield, {nt_str_pinc}, act_opf_str_pinc},
    {nt_opfield, {nt_pdec_str}, act_opf_pdec_str},
    {nt_opfield, {nt_str_pdec}, act_opf_str_pdec},
    {nt_opfield, {nt_umod_reg2}, act_opf_umod_reg2},
    {nt_opfield, {nt_cmod_reg2}, act_opf_cmod_reg2},
    {nt_opfield, {nt_disp_reg2}, act_opf_disp_reg2},  // 35
    {nt_opfield, {tok_error}, act_opf_error},
    {nt_exprlist, {nt_exprlist, t_comma, nt_expr1}, act_none},  // 37
    {nt_exprlist, {nt_expr2, t_comma, nt_expr1}, act_none},
    {nt_expr1, {nt_expr}, act_expr1},
    {nt_expr2, {nt_expr1, t_comma, nt_expr}, act_expr2},  // 40
    {nt_exprcond, {nt_expr1, t_comma, nt_cond}, act_none},
    {nt_strop, {tok_string}, act_strop},
    {nt_reg1, {nt_greg}, act_none},
    {nt_isaop, {nt_isaname}, act_none},
    {nt_reg2, {nt_greg, t_comma, nt_greg}, act_none},  // 45
    {nt_reg2, {nt_greg, t_comma, tok_error}, act_reg2_err},
    {nt_reg3, {nt_reg2, t_comma, nt_greg}, act_none},
    {nt_reg3, {nt_reg2, t_comma, tok_error}, act_reg3_err},
    {nt_reg_sreg, {nt_greg, t_comma, nt_sreg}, act_none},
    {nt_sreg_reg, {nt_sreg, t_comma, nt_greg}, act_none},  // 50
    {nt_sreg_reg, {nt_sreg, t_comma, tok_error}, act_sreg_reg_err},
    {nt_con_reg, {nt_expr1, t_comma, nt_greg}, act_none},
    {nt_con_reg2, {nt_con_reg, t_comma, nt_greg}, act_none},
    {nt_con_reg2, {nt_con_reg, t_comma, tok_error}, act_con_reg2_err},
    {nt_con_sreg, {nt_expr1, t_comma, nt_sreg}, act_none},  // 55
    {nt_reg_con, {nt_greg, t_comma, nt_expr1}, act_none},
    {nt_ind_reg, {nt_indir, t_comma, nt_greg}, act_none},
    {nt_ind_reg, {nt_indir, t_comma, tok_error}, act_ind_reg_err},
    {nt_reg_ind, {nt_greg, t_comma, nt_indir}, act_none},
    {nt_pinc_reg, {nt_postinc, t_comma, nt_greg}, act_none},  // 60
    {nt_pinc_reg, {nt_postinc, t_comma, tok_error}, act_pinc_reg_err},
    {nt_reg_pinc, {nt_greg, t_comma, nt_postinc}, act_none},
    {nt_pdec_reg, {nt_predec, t_comma, nt_greg}, act_none},
    {nt_pdec_reg, {nt_predec, t_comma, tok_error}, act_pdec_reg_err},
    {nt_reg_pdec, {nt_greg, t_comma, nt_predec}, act_none},  // 65
    {nt_pupd_reg, {nt_postupd, t_comma, nt_greg}, act_none},
    {nt_pupd_reg, {nt_postupd, t_comma, tok_error}, act_pupd_reg_err},
    {nt_reg_pupd, {nt_greg, t_comma, nt_postupd}, act_none},
    {nt_disp_reg, {nt_disp, t_comma, nt_greg}, act_none},
    {nt_disp_reg, {nt_disp, t_comma, tok_error}, act_disp_reg_err},  // 70
    {nt_reg_disp, {nt_greg, t_comma, nt_disp}, act_none},
    {nt_idx_reg, {nt_indexed, t_comma, nt_greg}, act_none},
    {nt_idx_reg, {nt_indexed, t_comma, tok_error}, act_idx_reg_err},
    {nt_reg_idx, {nt_greg, t_comma, nt_indexed}, act_none},
    {nt_pinc_str, {nt_postinc, t_comma, nt_strop}, act_none},  // 75
    {nt_str_pinc, {nt_strop, t_comma, nt_postinc}, act_none},
    {nt_pdec_str, {nt_predec, t_comma, nt_strop}, act_none},
    {nt_str_pdec, {nt_strop, t_comma, nt_predec}, act_none},
    {nt_umod_reg2, {nt_umod, t_comma, nt_greg, t_comma, nt_greg}, act_none},
    {nt_umod_reg2, {nt_umod, t_comma, nt_greg, t_comma, tok_error}, act_umod_reg2_err},  // 80
    {nt_cmod_reg2, {nt_cmod, t_comma, nt_greg, t_comma, nt_greg}, act_none},
    {nt_cmod_reg2, {nt_cmod, t_comma, tok_error}, act_cmod_reg2_err1},
    {nt_cmod_reg2, {nt_cmod, t_comma, nt_greg, t_comma, tok_error}, act_cmod_reg2_err2},
    {nt_disp_reg2, {nt_disp_reg, t_comma, nt_greg}, act_none},
    {nt_disp_reg2, {nt_disp_reg, t_comma, tok_error}, act_disp_reg2_err},  // 85
    {nt_indir, {t_lpar, nt_hreg, t_rpar}, act_none},
    {nt_indir, {t_lpar, nt_hreg, tok_error}, act_indir_err},
    {nt_postinc, {nt_indir, t_plus}, act_none},
    {nt_predec, {t_minus, nt_indir}, act_none},
    {nt_postupd, {nt_indir, t_star}, act_none},  // 90
    {nt_disp, {t_lpar, nt_expr, t_comma, nt_hreg, t_rpar}, act_disp},
    {nt_disp, {t_lpar, nt_expr, t_comma, nt_hreg, tok_error}, act_disp_err},
    {nt_indexed, {t_lpar, nt_greg, t_comma, nt_hreg, t_rpar}, act_none},
    {nt_indexed, {t_lpar, nt_greg, t_comma, nt_hreg, tok_error}, act_indexed_err},
    {nt_umod, {t_lpar, nt_hreg, t_comma, nt_ureg, t_rpar, t_star}, act_none},  // 95
    {nt_umod, {t_lpar, nt_hreg, t_comma, nt_ureg, tok_error}, act_umod_ureg_err},
    {nt_umod, {t_lpar, nt_hreg, t_comma, nt_ureg, t_rpar, tok_error}, act_umod_star_err},
    {nt_cmod, {t_lpar, nt_hreg, t_comma, nt_expr, t_rpar, t_star}, act_cmod},
    {nt_cmod, {t_lpar, nt_hreg, t_comma, nt_expr, t_rpar, tok_error}, act_cmod_star_err},
    {nt_greg, {tok_r0}, act_reg_r0},  // 100
    {nt_greg, {tok_r1}, act_reg_r0 + 1},
    {nt_greg, {tok_r2}, act_reg_r0 + 2},
    {nt_greg, {tok_r3}, act_reg_r0 + 3},
    {nt_greg, {tok_r4}, act_reg_r0 + 4},
    {nt_greg, {tok_r5}, act_reg_r0 + 5},
    {nt_greg, {tok_r6}, act_reg_r0 + 6},
    {nt_greg, {tok_r7}, act_reg_r0 + 7},
    {nt_greg, {nt_hreg}, act_none},
    {nt_hreg, {tok_r8}, act_reg_r8},  // 109
    {nt_hreg, {tok_r9}, act_reg_r8 + 1},
    {nt_hreg, {tok_ra}, act_reg_r8 + 2},
    {nt_hreg, {tok_rb}, act_reg_r8 + 3},
    {nt_hreg, {tok_rc}, act_reg_r8 + 4},
    {nt_hreg, {tok_rd}, act_reg_r8 + 5},
    {nt_hreg, {tok_re}, act_reg_r8 + 6},
    {nt_hreg, {tok_rf}, act_reg_r8 + 7},
    {nt_sreg, {tok_cc}, act_reg_cc},  // 117
    {nt_sreg, {tok_cs}, act_reg_cc + 1},
    {nt_sreg, {tok_lc}, act_reg_cc + 2},
    {nt_sreg, {tok_ep}, act_reg_cc + 3},
    {nt_sreg, {tok_ae0}, act_reg_cc + 4},
    {nt_sreg, {tok_ae1}, act_reg_cc + 5},
    {nt_sreg, {tok_ae2}, act_reg_cc + 6},
    {nt_sreg, {tok_ae3}, act_reg_cc + 7},
    {nt_sreg, {tok_sa}, act_reg_cc + 8},
    {nt_sreg, {tok_ia}, act_reg_cc + 9},
    {nt_sreg, {tok_ta}, act_reg_cc + 10},
    {nt_sreg, {tok_id}, act_reg_cc + 11},
    {nt_sreg, {nt_ureg}, act_none},
    {nt_ureg, {tok_u0}, act_reg_u0},  // 130
    {nt_ureg, {tok_u1}, act_reg_u0 + 1},
    {nt_ureg, {tok_u2}, act_reg_u0 + 2},
    {nt_ureg, {tok_u3}, act_reg_u0 + 3},
    {nt_cond, {tok_t}, act_reg_t},
    {nt_cond, {tok_f}, act_reg_f},  // 135
    {nt_isaname, {tok_base}, act_reg_base},
    {nt_isaname, {tok_dsp}, act_reg_dsp},
    {nt_expr, {nt_expr, t_plus, nt_expr}, act_add},  // 138
    {nt_expr, {nt_expr, t_minus, nt_expr}, act_sub},
    {nt_expr, {nt_expr, t_star, nt_expr}, act_mul},
    {nt_expr, {nt_expr, t_slash, nt_expr}, act_div},
    {nt_expr, {nt_expr, t_percent, nt_expr}, act_mod},
    {nt_expr, {nt_expr, t_amp, nt_expr}, act_and},
    {nt_expr, {nt_expr, t_bar, nt_expr}, act_or},
    {nt_expr, {nt_expr, t_caret, nt_expr}, act_xor},
    {nt_expr, {nt_expr, tok_shr, nt_expr}, act_shr},
    {nt_expr, {nt_expr, tok_shl, nt_expr}, act_shl},
    {nt_expr, {nt_term}, act_term},  // 148
    {nt_expr, {nt_expr, t_plus, tok_error}, act_add_err},  // 149
    {nt_expr, {nt_expr, t_minus, tok_error}, act_sub_err},
    {nt_expr, {nt_expr, t_star, tok_error}, act_mul_err},
    {nt_expr, {nt_expr, t_slash, tok_error}, act_div_err},
    {nt_expr, {nt_expr, t_percent, tok_error}, act_mod_err},
    {nt_expr, {nt_expr, t_amp, tok_error}, act_and_err},
    {nt_expr, {nt_expr, t_bar, tok_error}, act_or_err},
    {nt_expr, {nt_expr, t_caret, tok_error}, act_xor_err},
    {nt_expr, {nt_expr, tok_shr, tok_error}, act_shr_err},
    {nt_expr, {nt_expr, tok_shl, tok_error}, act_shl_err},
    {nt_term, {tok_number}, act_number},  // 159
    {nt_term, {nt_symref}, act_symval},
    {nt_term, {tok_lfwd}, act_lfwd},
    {nt_term, {tok_lbwd}, act_lbwd},
    {nt_term, {t_lpar, nt_expr, t_rpar}, act_paren},
    {nt_term, {t_minus, nt_expr}, act_neg},
    {nt_term, {t_plus, nt_expr}, act_pos},  // 165
    {nt_term, {t_tilde, nt_expr}, act_not},
    {nt_term, {t_lpar, tok_error}, act_paren_err},
    {nt_term, {t_minus, tok_error}, act_neg_err},
    {nt_term, {t_plus, tok_error}, act_pos_err},
    {nt_symref, {tok_ident}, act_symref},  // 170
    {nt_expr, {nt_expr, tok_eq, nt_expr}, act_eq},  // 171
    {nt_expr, {nt_expr, tok_ne, nt_expr}, act_ne},
    {nt_expr, {nt_expr, t_less, nt_expr}, act_lt},
    {nt_expr, {nt_expr, tok_le, nt_expr}, act_le},
    {nt_expr, {nt_expr, t_greater, nt_expr}, act_gt},  // 175
    {nt_expr, {nt_expr, tok_ge, nt_expr}, act_ge},
    {nt_expr, {nt_expr, tok_land, nt_expr}, act_land},
    {nt_expr, {nt_expr, tok_lor, nt_expr}, act_lor},
    {nt_expr, {nt_expr, tok_eq, tok_error}, act_eq_err},
    {nt_expr, {nt_expr, tok_ne, tok_error}, act_ne_err},  // 180
    {nt_expr, {nt_expr, t_less, tok_error}, act_lt_err},
    {nt_expr, {nt_expr, tok_le, tok_error}, act_le_err},
    {nt_expr, {nt_expr, t_greater, tok_error}, act_gt_err},
    {nt_expr, {nt_expr, tok_ge, tok_error}, act_ge_err},
    {nt_expr, {nt_expr, tok_land, tok_error}, act_land_err},  // 185
    {nt_expr, {nt_expr, tok_lor, tok_error}, act_lor_err},
    {nt_term, {t_bang, nt_term}, act_lnot},
    {nt_term, {t_bang, tok_error}, act_lnot_err},
    {nt_term, {t_dot}, act_here},
    {nt_term, {tok_defined, t_lpar, nt_symref, t_rpar}, act_defined},  // 190
    {nt_term, {tok_defined, t_lpar, tok_error}, act_defined_err},
    {nt_term, {tok_defined}, act_defined_name},
};
inline constexpr int nproductions = static_cast<int>(std::size(productions));
// Catches a production added or lost by accident. It does not notice two that have changed places,
// so the numbers in the comments beside the table have to be kept right by hand.
static_assert(nproductions == 192);

// The symbol that a complete field must reduce to.
inline constexpr uint16_t start_symbol = nt_opfield;

// Decides between operators of the same level. With assoc_left, "8 - 3 - 2" is reduced as (8 - 3)
// - 2 = 3; grouping from the right would give 7.
enum Assoc : uint8_t { assoc_none, assoc_left, assoc_right };

// Value attribute of a symbol: what a pushed stack entry holds.
enum : uint8_t { attr_none = 0, attr_typed = 1, attr_token = 2 };

// What the grammar knows of a symbol beyond its place in the productions. Each symbol has one row
// in either the terminals or the nonterminals table.
struct SymbolInfo {
  uint16_t sym;
  const char* name;
  // attr_typed marks the symbols that bring a computed value: numbers and local-label references
  // among the terminals, expr and term among the nonterminals. Registers have attr_none, since
  // their actions identify the register by the action code.
  uint8_t attr;
  // A production takes the level of its last terminal that has one; make_negation_prec in
  // direct_parser.cpp works out the level of the unary minus by that rule.
  uint8_t prec;  // precedence level, 0 = none; higher binds tighter
  Assoc assoc;
};

// The levels run from 1 for "||" to 10 for "*", "/" and "%". Comparisons bind tighter than the
// bitwise operators, as in C: "6 & 2 == 2" is 6 & (2 == 2) = 6 & 1 = 0. Every operator with a
// level is left-associative. The levels resolve the ambiguity of the "expr op expr" productions,
// so changing one changes how expressions group.
inline constexpr SymbolInfo terminals[] = {
    {tok_error, "error", attr_none, 0, assoc_none},
    {t_percent, "%", attr_token, 10, assoc_left},
    {t_amp, "&", attr_token, 5, assoc_left},
    {t_lpar, "(", attr_token, 0, assoc_none},
    {t_rpar, ")", attr_token, 0, assoc_none},
    {t_star, "*", attr_token, 10, assoc_left},
    {t_plus, "+", attr_token, 9, assoc_left},
    {t_comma, ",", attr_token, 0, assoc_none},
    {t_minus, "-", attr_token, 9, assoc_left},
    {t_slash, "/", attr_token, 10, assoc_left},
    {t_caret, "^", attr_token, 4, assoc_left},
    {t_bar, "|", attr_token, 3, assoc_left},
    {t_tilde, "~", attr_token, 0, assoc_none},
    {tok_ident, "identifier", attr_token, 0, assoc_none},
    {tok_string, "string", attr_token, 0, assoc_none},
    {tok_number, "number", attr_typed, 0, assoc_none},
    {tok_lfwd, "forward label", attr_typed, 0, assoc_none},
    {tok_lbwd, "backward label", attr_typed, 0, assoc_none},
    {tok_shr, ">>", attr_token, 8, assoc_left},
    {tok_shl, "<<", attr_token, 8, assoc_left},
    {t_bang, "!", attr_token, 0, assoc_none},
    {t_dot, ".", attr_token, 0, assoc_none},
    {t_less, "<", attr_token, 7, assoc_left},
    {t_greater, ">", attr_token, 7, assoc_left},
    {tok_le, "<=", attr_token, 7, assoc_left},
    {tok_ge, ">=", attr_token, 7, assoc_left},
    {tok_eq, "==", attr_token, 6, assoc_left},
    {tok_ne, "!=", attr_token, 6, assoc_left},
    {tok_land, "&&", attr_token, 2, assoc_left},
    {tok_lor, "||", attr_token, 1, assoc_left},
    {tok_defined, "defined", attr_token, 0, assoc_none},
    {tok_r0, "r0", attr_none, 0, assoc_none},
    {tok_r1, "r1", attr_none, 0, assoc_none},
    {tok_r2, "r2", attr_none, 0, assoc_none},
    {tok_r3, "r3", attr_none, 0, assoc_none},
    {tok_r4, "r4", attr_none, 0, assoc_none},
    {tok_r5, "r5", attr_none, 0, assoc_none},
    {tok_r6, "r6", attr_none, 0, assoc_none},
    {tok_r7, "r7", attr_none, 0, assoc_none},
    {tok_r8, "r8", attr_none, 0, assoc_none},
    {tok_r9, "r9", attr_none, 0, assoc_none},
    {tok_ra, "ra", attr_none, 0, assoc_none},
    {tok_rb, "rb", attr_none, 0, assoc_none},
    {tok_rc, "rc", attr_none, 0, assoc_none},
    {tok_rd, "rd", attr_none, 0, assoc_none},
    {tok_re, "re", attr_none, 0, assoc_none},
    {tok_rf, "rf", attr_none, 0, assoc_none},
    {tok_cc, "cc", attr_none, 0, assoc_none},
    {tok_cs, "cs", attr_none, 0, assoc_none},
    {tok_lc, "lc", attr_none, 0, assoc_none},
    {tok_ep, "ep", attr_none, 0, assoc_none},
    {tok_u0, "u0", attr_none, 0, assoc_none},
    {tok_u1, "u1", attr_none, 0, assoc_none},
    {tok_u2, "u2", attr_none, 0, assoc_none},
    {tok_u3, "u3", attr_none, 0, assoc_none},
    {tok_ae0, "ae0", attr_none, 0, assoc_none},
    {tok_ae1, "ae1", attr_none, 0, assoc_none},
    {tok_ae2, "ae2", attr_none, 0, assoc_none},
    {tok_ae3, "ae3", attr_none, 0, assoc_none},
    {tok_sa, "sa", attr_none, 0, assoc_none},
    {tok_ia, "ia", attr_none, 0, assoc_none},
    {tok_ta, "ta", attr_none, 0, assoc_none},
    {tok_id, "id", attr_none, 0, assoc_none},
    {tok_base, "base", attr_none, 0, assoc_none},
    {tok_dsp, "dsp", attr_none, 0, assoc_none},
    {tok_f, "f", attr_none, 0, assoc_none},
    {tok_t, "t", attr_none, 0, assoc_none},
    {tok_eol, "end of line", attr_none, 0, assoc_none},
};

// Only expr and term carry a value.
inline constexpr SymbolInfo nonterminals[] = {
    {nt_opfield, "opfield", attr_none, 0, assoc_none},
    {nt_exprlist, "exprlist", attr_none, 0, assoc_none},
    {nt_expr1, "expr1", attr_none, 0, assoc_none},
    {nt_exprcond, "exprcond", attr_none, 0, assoc_none},
    {nt_expr2, "expr2", attr_none, 0, assoc_none},
    {nt_strop, "strop", attr_none, 0, assoc_none},
    {nt_reg1, "reg1", attr_none, 0, assoc_none},
    {nt_isaop, "isaop", attr_none, 0, assoc_none},
    {nt_reg2, "reg2", attr_none, 0, assoc_none},
    {nt_reg3, "reg3", attr_none, 0, assoc_none},
    {nt_reg_sreg, "reg_sreg", attr_none, 0, assoc_none},
    {nt_sreg_reg, "sreg_reg", attr_none, 0, assoc_none},
    {nt_con_reg, "con_reg", attr_none, 0, assoc_none},
    {nt_con_reg2, "con_reg2", attr_none, 0, assoc_none},
    {nt_con_sreg, "con_sreg", attr_none, 0, assoc_none},
    {nt_reg_con, "reg_con", attr_none, 0, assoc_none},
    {nt_ind_reg, "ind_reg", attr_none, 0, assoc_none},
    {nt_reg_ind, "reg_ind", attr_none, 0, assoc_none},
    {nt_pinc_reg, "pinc_reg", attr_none, 0, assoc_none},
    {nt_reg_pinc, "reg_pinc", attr_none, 0, assoc_none},
    {nt_pdec_reg, "pdec_reg", attr_none, 0, assoc_none},
    {nt_reg_pdec, "reg_pdec", attr_none, 0, assoc_none},
    {nt_pupd_reg, "pupd_reg", attr_none, 0, assoc_none},
    {nt_reg_pupd, "reg_pupd", attr_none, 0, assoc_none},
    {nt_disp_reg, "disp_reg", attr_none, 0, assoc_none},
    {nt_reg_disp, "reg_disp", attr_none, 0, assoc_none},
    {nt_idx_reg, "idx_reg", attr_none, 0, assoc_none},
    {nt_reg_idx, "reg_idx", attr_none, 0, assoc_none},
    {nt_pinc_str, "pinc_str", attr_none, 0, assoc_none},
    {nt_str_pinc, "str_pinc", attr_none, 0, assoc_none},
    {nt_pdec_str, "pdec_str", attr_none, 0, assoc_none},
    {nt_str_pdec, "str_pdec", attr_none, 0, assoc_none},
    {nt_umod_reg2, "umod_reg2", attr_none, 0, assoc_none},
    {nt_cmod_reg2, "cmod_reg2", attr_none, 0, assoc_none},
    {nt_disp_reg2, "disp_reg2", attr_none, 0, assoc_none},
    {nt_expr, "expr", attr_typed, 0, assoc_none},
    {nt_cond, "cond", attr_none, 0, assoc_none},
    {nt_greg, "greg", attr_none, 0, assoc_none},
    {nt_isaname, "isaname", attr_none, 0, assoc_none},
    {nt_sreg, "sreg", attr_none, 0, assoc_none},
    {nt_indir, "indir", attr_none, 0, assoc_none},
    {nt_postinc, "postinc", attr_none, 0, assoc_none},
    {nt_predec, "predec", attr_none, 0, assoc_none},
    {nt_postupd, "postupd", attr_none, 0, assoc_none},
    {nt_disp, "disp", attr_none, 0, assoc_none},
    {nt_indexed, "indexed", attr_none, 0, assoc_none},
    {nt_umod, "umod", attr_none, 0, assoc_none},
    {nt_cmod, "cmod", attr_none, 0, assoc_none},
    {nt_hreg, "hreg", attr_none, 0, assoc_none},
    {nt_ureg, "ureg", attr_none, 0, assoc_none},
    {nt_term, "term", attr_typed, 0, assoc_none},
    {nt_symref, "symref", attr_none, 0, assoc_none},
};

// Linear search through both tables, terminals first. Being constexpr it can be used at compile
// time, and the pointer it returns refers to a static table, so it stays valid for the whole run.
constexpr const SymbolInfo* find_symbol(uint16_t sym) {
  for (const SymbolInfo& s : terminals)
    if (s.sym == sym) return &s;
  for (const SymbolInfo& s : nonterminals)
    if (s.sym == sym) return &s;
  // A number with no row in either table, such as the unused 261; callers have to be ready for the
  // null pointer.
  return nullptr;
}

// Goes by the nonterminals table and not by a range of numbers. A nonterminal added to the
// enumeration but not to the table would be taken for a terminal, for example by
// make_register_kinds in direct_parser.cpp.
constexpr bool is_nonterminal(uint16_t sym) {
  for (const SymbolInfo& s : nonterminals)
    if (s.sym == sym) return true;
  return false;
}

// Helpers for the action routine, read off the productions above.

namespace detail {
// The operand format each format action sets, in the order of the codes
// act_opf_empty .. act_opf_disp_reg2.
inline constexpr OperandFormat opf_formats[] = {
    fmt_none,      fmt_expr_list, fmt_expr,      fmt_expr_cond, fmt_expr_pair, fmt_string,
    fmt_reg,       fmt_reg,  // a register; the instruction set of .isa
    fmt_reg2,      fmt_reg3,      fmt_reg_sreg,  fmt_sreg_reg,  fmt_expr_reg,  fmt_expr_reg2,
    fmt_expr_sreg, fmt_reg_expr,  fmt_ind_reg,   fmt_reg_ind,   fmt_pinc_reg,  fmt_reg_pinc,
    fmt_pdec_reg,  fmt_reg_pdec,  fmt_pupd_reg,  fmt_reg_pupd,  fmt_disp_reg,  fmt_reg_disp,
    fmt_idx_reg,   fmt_reg_idx,   fmt_pinc_list, fmt_list_pinc, fmt_pdec_list, fmt_list_pdec,
    fmt_umod_reg2, fmt_cmod_reg2, fmt_disp_reg2};
// With codes 1 to 35 this asks for 35 entries. It checks only the count: two formats in the wrong
// order would still compile and give fields the wrong format.
static_assert(std::size(opf_formats) == act_opf_disp_reg2 - act_opf_empty + 1);

// Inverts the register productions into a table from action code to token. The token is the first
// and only symbol of such a production, and codes that store no register keep the 0 from the
// initialization.
constexpr std::array<uint16_t, act_count> make_register_tokens() {
  std::array<uint16_t, act_count> tok{};
  for (const Production& p : productions)
    if (p.action >= act_reg_r0 && p.action <= act_reg_last) tok[p.action] = p.rhs[0];
  return tok;
}
// Evaluated at compile time and indexed by action code, so a lookup at run time costs one array
// access and no search through the productions.
inline constexpr std::array<uint16_t, act_count> register_tokens = make_register_tokens();
}  // namespace detail

// Operand-format code that action `code` sets, or -1 if it sets none.
constexpr int format_of_action(int code) {
  // The range test comes first because the array covers only the format codes. Code 9,
  // act_opf_reg2, reads opf_formats[8], which is fmt_reg2. An empty field yields fmt_none, which
  // is a format; -1 means that the action leaves the format alone.
  return code >= act_opf_empty && code <= act_opf_disp_reg2 ? detail::opf_formats[code - 1] : -1;
}

// Register keyword token that action `code` stores, or 0 if it stores none.
constexpr uint16_t register_of_action(int code) {
  // Code 74 gives tok_rb. The 0 for "none" can never equal the first symbol of a non-empty right
  // side, and make_register_kinds uses that to pick out the productions that really store their
  // register.
  return code >= 0 && code < act_count ? detail::register_tokens[code] : 0;
}

// Syntax-error message that action `code` reports, or -1 if it reports none.
constexpr int report_of_action(int code) {
  // Error codes that stand alone are listed one by one; those paired with a binary operator are
  // recognised by their arithmetic in the default branch.
  switch (code) {
    case act_reg2_err:
    case act_reg3_err:
    case act_sreg_reg_err:
    case act_con_reg2_err:
      return msg_register_expected;
    case act_indir_err:
    case act_disp_err:
    case act_indexed_err:
      return msg_rparen_missing;
    case act_umod_ureg_err:
      return msg_update_register_expected;
    case act_umod_star_err:
    case act_cmod_star_err:
      return msg_star_expected;
    // The general case for the whole field, joined by the forms whose later operands are wrong in
    // a way that has no more specific message.
    case act_opf_error:
    case act_ind_reg_err:
    case act_pinc_reg_err:
    case act_pdec_reg_err:
    case act_pupd_reg_err:
    case act_disp_reg_err:
    case act_idx_reg_err:
    case act_umod_reg2_err:
    case act_disp_reg2_err:
    case act_cmod_reg2_err1:
    case act_cmod_reg2_err2:
      return msg_operand_syntax;
    case act_paren_err:
    case act_neg_err:
    case act_pos_err:
    case act_lnot_err:
    case act_defined_err:
      return msg_expression_syntax;
    default:
      // Comparisons and logical operators: counted from act_eq_err = 132, the error codes lie at
      // even distances. act_ge_err = 142 is 10 away and reports; act_ge = 141 is 9 away and falls
      // through to the next test, which returns -1 for it.
      if (code >= act_eq_err && code <= act_lor_err && (code - act_eq_err) % 2 == 0) return msg_expression_syntax;
      // The same parity test for arithmetic, bitwise and shift operators, counted from act_add_err
      // = 100: act_mul_err = 104 reports, act_mul = 103 does not. Codes outside the range, valid
      // or not, give -1.
      return code >= act_add_err && code <= act_shl_err && (code - act_add_err) % 2 == 0 ? msg_expression_syntax : -1;
  }
}

}  // namespace vorn::grammar
