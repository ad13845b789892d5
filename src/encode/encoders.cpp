// The encoder: one routine for every mnemonic and format, driven by the
// encoding row of the pair.
//
// It sets the word to the row's fixed bits and performs the row's
// insertions in order; the order of the insertions is the order in which a
// line's range errors appear.
#include "encode/encoders.h"

#include "diag/messages.h"
#include "encode/field_geometry.h"

namespace vorn {

namespace {

// Sets one bit per register named in the list: position i of the alphabet
// gives bit rgl_flags[i], or rgl_flags[9 - i] for a reversed list. Names are
// compared exactly (case matters); each unknown one is reported with the
// whole list as the report's text. This check does not wait for final
// values: the list is known at once.
uint32_t list_bits(const char* list, const char* alphabet, bool reversed, LineErrors* errors) {
  uint32_t bits = 0;
  for (const char* c = list; *c; ++c) {
    int pos = 0;
    while (pos < 10 && alphabet[pos] != *c) ++pos;
    if (pos == 10) {
      if (errors) errors->error(msg_register_list, list);
      continue;
    }
    bits |= 1u << rgl_flags[reversed ? 9 - pos : pos];
  }
  return bits;
}

}  // namespace

uint32_t encode_instruction(const Instruction& ins, bool check_ranges, LineErrors* errors) {
  const OperandRecord& ops = *ins.operands;
  const EncodingRow* row = find_encoding(ins.token, ops.format);
  if (!row) return 0;  // the format check lets no such line through: it accepts the rows' formats
  uint32_t word = row->word;
  auto insert = [&](int32_t value, int kind) {
    word |= place_field(value, kind, ins.address);
    if (check_ranges && errors) check_field(value, kind, ins.address, *errors);
  };
  for (int i = 0; i < row->ops.count; ++i) {
    const FieldInsert& f = row->ops.at[i];
    switch (f.from) {
      case Operand::reg0: insert(ops.reg(0), f.kind); break;
      case Operand::reg1: insert(ops.reg(1), f.kind); break;
      case Operand::reg2: insert(ops.reg(2), f.kind); break;
      case Operand::reg3: insert(ops.reg(3), f.kind); break;
      case Operand::expr: insert(ops.expr(0), insertion_kind(*row, i, ops.reg(0))); break;
      case Operand::list: word |= list_bits(ops.text, row->alphabet, false, errors); break;
      case Operand::list_reversed: word |= list_bits(ops.text, row->alphabet, true, errors); break;
    }
  }
  switch (row->special) {
    case Special::tf_from_cond:
      if (ops.reg(0) & 1) word |= kTfBit;
      break;
    case Special::tf_from_sign:
      // A backward branch has its offset's sign bit in word bit 17.
      if (word & (1u << 17)) word |= kTfBit;
      break;
    default: break;
  }
  return word;
}

bool reports_before_values(int token, int format) {
  if (format < kFirstListFormat || format > kLastListFormat) return false;
  const EncodingRow* row = find_encoding(token, format);
  return row && row->alphabet;
}

}  // namespace vorn
