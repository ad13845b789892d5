// The operand-format check: is the format the parser found one that the
// line's keyword accepts? If so, carry the statement out.
#include "driver/assembler.h"
#include "encode/encoders.h"

namespace vorn {

void Assembler::check_opffcode() {
  const char* pattern = skwp->pattern;
  const bool is_directive = linetype == lt_directive;
  const int positions = is_directive ? kDirectivePatternLength : kMnemonicPatternLength;
  if (opffcode >= positions) {
    // A directive with one of the address-list formats beyond its pattern:
    // neither carried out nor reported. It leaves no bytes behind either.
    if (is_directive) cexprix = 0;
    return;
  }
  if (pattern[opffcode] != '1') {
    diag.p_error(119, nullptr, 255);
    if (is_directive) cexprix = 0;
    return;
  }
  if (is_directive) {
    switch (skwp->token) {
      case tok_text:
        sec_type = 0;
        list_address = text_address;
        break;
      case tok_data:
        sec_type = 1;
        list_address = data_address;
        break;
      case tok_org: exec_org(); break;
      case tok_include: exec_include(); break;
      case tok_isa: exec_isa(); break;
      case tok_byte: case tok_ascii: case tok_asciz:
        linetype = lt_data;
        data_size = 1;
        break;
      case tok_short:
        linetype = lt_data;
        data_size = 2;
        break;
      case tok_long:
        linetype = lt_data;
        data_size = 3;
        break;
      case tok_set: exec_set(); break;
      case tok_p2align: exec_p2align(opf_expr[0]); break;
      case tok_adrofs: exec_adrofs(); break;
      default: break;
    }
    return;
  }
  opcodelen = 1;
  // Pass 1 needs only the instruction's length (one word), unless the
  // encoding has a check of its own in pass 1.
  if (pass == 1 && !reports_in_pass1(skwp->token, opffcode)) return;
  EncodeCtx ctx;
  ctx.pass = pass;
  ctx.text_address = text_address;
  ctx.token = skwp->token;
  ctx.opffcode = opffcode;
  ctx.regnum = regnum;
  ctx.opf_expr = opf_expr;
  ctx.la_back = la_back;
  ctx.diag = &diag;
  encode_instruction(ctx);
  opcode = ctx.opcode;
}

}  // namespace vorn
