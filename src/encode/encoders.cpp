// The encoders: one per operand format, all driven by the encoding rows.
//
// An encoder sets the word to the row's fixed bits and performs the row's
// insertions in order; the order of the insertions is the order in which a
// line's range messages appear.
#include "encode/encoders.h"

#include "diag/diagnostics.h"
#include "encode/opcode_tables.h"

namespace vorn {

namespace {

int32_t reg(const EncodeCtx& ctx, int i) { return ctx.regnum ? ctx.regnum[i] : 0; }

// Sets one bit per register named in the list: position i of the alphabet
// gives bit rgl_flags[i], or rgl_flags[9 - i] for a reversed list. Names are
// compared exactly (case matters); each unknown one is reported with the
// whole list as the report's text. This check does not wait for pass 2: the
// list is known in pass 1 already.
void insert_list(EncodeCtx& ctx, const char* alphabet, bool reversed) {
  const char* list = ctx.la_back ? ctx.la_back : "";
  for (const char* c = list; *c; ++c) {
    int pos = 0;
    while (pos < 10 && alphabet[pos] != *c) ++pos;
    if (pos == 10) {
      if (ctx.diag) ctx.diag->p_error(110, list, 255);
      continue;
    }
    ctx.opcode |= 1u << rgl_flags[reversed ? 9 - pos : pos];
  }
}

void encode_row(EncodeCtx& ctx, int format) {
  const EncodingRow* row = find_encoding(ctx.token, format);
  if (!row) return;  // the format check lets no such line through
  ctx.opcode = row->word;
  for (int i = 0; i < row->ops.count; ++i) {
    const FieldInsert& f = row->ops.at[i];
    switch (f.from) {
      case Operand::reg0: cgen_insert(ctx, reg(ctx, 0), f.kind); break;
      case Operand::reg1: cgen_insert(ctx, reg(ctx, 1), f.kind); break;
      case Operand::reg2: cgen_insert(ctx, reg(ctx, 2), f.kind); break;
      case Operand::reg3: cgen_insert(ctx, reg(ctx, 3), f.kind); break;
      case Operand::expr:
        cgen_insert(ctx, ctx.opf_expr ? ctx.opf_expr[0] : 0, insertion_kind(*row, i, ctx.regnum));
        break;
      case Operand::list: insert_list(ctx, row->alphabet, false); break;
      case Operand::list_reversed: insert_list(ctx, row->alphabet, true); break;
    }
  }
  switch (row->special) {
    case Special::tf_from_cond:
      if (reg(ctx, 0) & 1) ctx.opcode |= kTfBit;
      break;
    case Special::tf_from_sign:
      // A backward branch has its offset's sign bit in word bit 17.
      if (ctx.opcode & (1u << 17)) ctx.opcode |= kTfBit;
      break;
    default: break;
  }
}

// Encoders that serve several formats take the line's format, if it is one
// of theirs.
void encode_formats(EncodeCtx& ctx, int first, int last) {
  if (ctx.opffcode >= first && ctx.opffcode <= last) encode_row(ctx, ctx.opffcode);
}

}  // namespace

void cgen_implied(EncodeCtx& ctx) { encode_row(ctx, 0); }
void cgen_InsSCon(EncodeCtx& ctx) { encode_formats(ctx, 3, 4); }
void cgen_InsSReg(EncodeCtx& ctx) { encode_row(ctx, 6); }
void cgen_InsDReg(EncodeCtx& ctx) { encode_row(ctx, 7); }
void cgen_InsTReg(EncodeCtx& ctx) { encode_row(ctx, 8); }
void cgen_InsSRegSPreg(EncodeCtx& ctx) { encode_row(ctx, 9); }
void cgen_InsSPregSReg(EncodeCtx& ctx) { encode_row(ctx, 10); }
void cgen_InsSConSReg(EncodeCtx& ctx) { encode_row(ctx, 11); }
void cgen_InsSConDReg(EncodeCtx& ctx) { encode_row(ctx, 12); }
void cgen_InsSConSPreg(EncodeCtx& ctx) { encode_row(ctx, 13); }
void cgen_InsLdSt(EncodeCtx& ctx) { encode_formats(ctx, 15, 31); }
void cgen_TrMem(EncodeCtx& ctx) { encode_formats(ctx, 32, 34); }

bool reports_in_pass1(int token, int format) {
  if (format < kFirstListFormat || format > kLastListFormat) return false;
  const EncodingRow* row = find_encoding(token, format);
  return row && row->alphabet;
}

void encode_instruction(EncodeCtx& ctx) {
  switch (ctx.opffcode) {
    case 0: cgen_implied(ctx); break;
    case 3:
    case 4: cgen_InsSCon(ctx); break;
    case 6: cgen_InsSReg(ctx); break;
    case 7: cgen_InsDReg(ctx); break;
    case 8: cgen_InsTReg(ctx); break;
    case 9: cgen_InsSRegSPreg(ctx); break;
    case 10: cgen_InsSPregSReg(ctx); break;
    case 11: cgen_InsSConSReg(ctx); break;
    case 12: cgen_InsSConDReg(ctx); break;
    case 13: cgen_InsSConSPreg(ctx); break;
    default:
      if (ctx.opffcode >= 15 && ctx.opffcode <= 31) {
        cgen_InsLdSt(ctx);
      } else if (ctx.opffcode >= 32 && ctx.opffcode <= 34) {
        cgen_TrMem(ctx);
      }
      break;
  }
}

}  // namespace vorn
