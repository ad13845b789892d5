// The code file: address-tagged records of every stored text word and data
// byte, then one line per global label and constant.
//
// The file is written to a temporary beside its final name and renamed over
// it only when every byte was written and closed without error, so a failed
// run never leaves a partial code file nor destroys the one of an earlier run.
#include "diag/diagnostics.h"
#include "driver/assembler.h"

namespace vorn {

void Assembler::putcodrec(OutBuf& out, const uint8_t* bytes, int count, uint32_t address,
                          int kind) {
  out.write(kind == 0 ? "T-" : "D-", 2);
  fputhex(address, out, 8);
  out.put(' ');
  fputint(static_cast<uint32_t>(count), out, 2);
  out.put(' ');
  for (int i = 0; i < count; ++i) {
    out.put(' ');
    fputhex(bytes[i], out, 2);
  }
  out.put('\n');
}

void Assembler::gencodrec(OutBuf& out, const codeblk* node, int kind) {
  // In-order walk; iterative on the higher side so that long chains of
  // ascending origins do not deepen the recursion.
  while (node) {
    if (node->lower) gencodrec(out, node->lower, kind);
    for (const codeblk* b = node; b; b = b->next) {
      for (int off = 0; off < b->count; off += 16) {
        int n = b->count - off < 16 ? b->count - off : 16;
        putcodrec(out, b->buf + off, n,
                  b->start + static_cast<uint32_t>(b->adrofs) + static_cast<uint32_t>(off), kind);
      }
    }
    node = node->higher;
  }
}

bool Assembler::write_codefile(OutBuf& out) {
  if (code.tbtrp) gencodrec(out, code.tbtrp, 0);
  if (code.dbtrp) gencodrec(out, code.dbtrp, 1);
  for (const symnode& n : syms.nodes()) {
    char kind;
    if (n.sym_type == sym_global) {
      kind = n.sym_sect == 0 ? 'T' : 'D';
    } else if (n.sym_type == sym_constant) {
      kind = 'C';
    } else {
      continue;
    }
    std::string name(syms.name(n));
    out.printf("S-%08lx %c %s\n", static_cast<unsigned long>(n.sym_value), kind, name.c_str());
  }
  return out.close();
}

void Assembler::gencodfile() {
  const std::string name = genofilnam(".cod");
  bool clobbers = fs_.same_file(name, src_fsp);
  for (const std::string& inc : included) clobbers = clobbers || fs_.same_file(name, inc);
  if (clobbers) {
    console_.put('\n');
    diag.p_error(msg_overwrite, name.c_str(), 231);
    return;
  }
  std::string temp;
  std::unique_ptr<OutBuf> out = fs_.open_temp(name, temp);
  if (!out) {
    console_.put('\n');
    diag.p_error(msg_cod_open, name.c_str(), 231);
    return;
  }
  if (!write_codefile(*out) || !fs_.rename_over(temp, name)) {
    fs_.remove(temp);
    console_.put('\n');
    diag.p_error(msg_cod_write, name.c_str(), 231);
  }
}

}  // namespace vorn
