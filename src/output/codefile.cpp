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
  // "T-" or "D-", eight address digits, a blank, the count in two decimal
  // digits, a blank, then a blank and two digits per byte: built whole, then
  // written at once.
  static constexpr char hex[] = "0123456789ABCDEF";
  char rec[16 + 3 * 256 + 1];
  char* p = rec;
  *p++ = kind == 0 ? 'T' : 'D';
  *p++ = '-';
  for (int shift = 28; shift >= 0; shift -= 4) *p++ = hex[(address >> shift) & 15];
  *p++ = ' ';
  *p++ = static_cast<char>('0' + count / 10 % 10);
  *p++ = static_cast<char>('0' + count % 10);
  *p++ = ' ';
  for (int i = 0; i < count; ++i) {
    *p++ = ' ';
    *p++ = hex[bytes[i] >> 4];
    *p++ = hex[bytes[i] & 15];
  }
  *p++ = '\n';
  out.write(rec, static_cast<size_t>(p - rec));
}

void Assembler::gencodrec(OutBuf& out, const codeblk* node, int kind) {
  // In-order walk with a stack of its own: origins in ascending, descending
  // or equal order make the tree as deep as it has blocks.
  std::vector<const codeblk*> pending;
  while (node || !pending.empty()) {
    for (; node; node = node->lower) pending.push_back(node);
    node = pending.back();
    pending.pop_back();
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
    // The name as a C string: up to a zero byte, if it holds one.
    std::string_view name = syms.name(n);
    name = name.substr(0, name.find('\0'));
    out.write("S-", 2);
    out.hex(n.sym_value, 8, false);
    out.put(' ');
    out.put(kind);
    out.put(' ');
    out.write(name);
    out.put('\n');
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
