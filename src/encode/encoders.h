// Instruction encoding: field insertion with range checks, and one encoder
// per operand format.
#pragma once

#include <cstdint>

namespace vorn {

class Diagnostics;

// Everything an encoder reads and writes.
struct EncodeCtx {
  uint32_t opcode = 0;          // the word under construction (bits 19..0)
  int pass = 1;                 // range checks run in pass 2 only
  uint32_t text_address = 0;    // address of the instruction being encoded
  int token = 0;                // mnemonic token
  int opffcode = 0;             // operand format 0..34
  const int8_t* regnum = nullptr;     // register numbers, source order
  const int32_t* opf_expr = nullptr;  // expression values, source order
  const char* la_back = nullptr;      // string operand (register lists)
  Diagnostics* diag = nullptr;  // range errors: p_error(n, nullptr, 255)
};

// Merges `value` into ctx.opcode as field `kind`; in pass 2 checks its rules.
void cgen_insert(EncodeCtx& ctx, int32_t value, int kind);

void cgen_implied(EncodeCtx& ctx);
void cgen_InsSCon(EncodeCtx& ctx);
void cgen_InsSReg(EncodeCtx& ctx);
void cgen_InsDReg(EncodeCtx& ctx);
void cgen_InsTReg(EncodeCtx& ctx);
void cgen_InsSConSReg(EncodeCtx& ctx);
void cgen_InsSConDReg(EncodeCtx& ctx);
void cgen_InsSRegSPreg(EncodeCtx& ctx);
void cgen_InsSPregSReg(EncodeCtx& ctx);
void cgen_InsSConSPreg(EncodeCtx& ctx);
void cgen_InsLdSt(EncodeCtx& ctx);
void cgen_TrMem(EncodeCtx& ctx);

// Whether encoding (token, format) can report anything in pass 1: only the
// register lists are checked before pass 2.
bool reports_in_pass1(int token, int format);

// Calls the encoder of ctx.opffcode (the format check has accepted it).
void encode_instruction(EncodeCtx& ctx);

}  // namespace vorn
