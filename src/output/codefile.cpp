// The code file: address-tagged records of every stored text word and data
// byte, then one line per global label and constant.
//
// The file is written to a temporary beside its final name and renamed over
// it only when every byte was written and closed without error, so a failed
// run never leaves a partial code file nor destroys the one of an earlier run.
#include "diag/diagnostics.h"
#include "driver/assembler.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

namespace {

// The blocks of a section's tree in file order: an in-order walk with a
// stack of its own (origins in ascending, descending or equal order make the
// tree as deep as it has blocks), each node followed by its continuations.
void collect_blocks(const codeblk* node, int kind, std::vector<std::pair<const codeblk*, int>>& out) {
  std::vector<const codeblk*> pending;
  while (node || !pending.empty()) {
    for (; node; node = node->lower) pending.push_back(node);
    node = pending.back();
    pending.pop_back();
    for (const codeblk* b = node; b; b = b->next) out.emplace_back(b, kind);
    node = node->higher;
  }
}

}  // namespace

void Assembler::gencodrec(OutBuf& out, const codeblk* b, int kind) {
  for (int off = 0; off < b->count; off += 16) {
    int n = b->count - off < 16 ? b->count - off : 16;
    putcodrec(out, b->buf + off, n, b->start + static_cast<uint32_t>(b->adrofs) + static_cast<uint32_t>(off),
              kind);
  }
}

void Assembler::putsymline(OutBuf& out, const symnode& n) {
  char kind;
  if (n.sym_type == sym_global) {
    kind = n.sym_sect == 0 ? 'T' : 'D';
  } else if (n.sym_type == sym_constant) {
    kind = 'C';
  } else {
    return;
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

bool Assembler::write_codefile(OutBuf& out) {
  // The file is a list of independent lines: the records of every block,
  // then one line per symbol. Large files are formatted by several threads
  // at once, a round of consecutive parts at a time, and written in order.
  std::vector<std::pair<const codeblk*, int>> blocks;
  if (code.tbtrp) collect_blocks(code.tbtrp, 0, blocks);
  if (code.dbtrp) collect_blocks(code.dbtrp, 1, blocks);
  const std::vector<symnode>& nodes = syms.nodes();
  const size_t units = blocks.size() + nodes.size();
  auto format = [&](size_t from, size_t to, OutBuf& o) {
    for (size_t u = from; u < to; ++u) {
      if (u < blocks.size()) {
        gencodrec(o, blocks[u].first, blocks[u].second);
      } else {
        putsymline(o, nodes[u - blocks.size()]);
      }
    }
  };
  // A block gives up to sixteen records of 63 characters, a symbol a line
  // of about 25: a block weighs as much as 40 symbols.
  constexpr size_t kBlockWeight = 40;
  constexpr size_t kPartWeight = 20000;  // about 500 KB of text
  auto weight = [&](size_t u) { return u < blocks.size() ? kBlockWeight : 1; };
  const int threads = std::min(parallel_workers(worker_threads), 8);
  if (threads == 0 || blocks.size() * kBlockWeight + nodes.size() < 2 * kPartWeight) {
    format(0, units, out);
    return out.close();
  }
  const size_t parts = static_cast<size_t>(threads) + 1;  // this thread formats one as well
  std::vector<OutBuf> bufs(parts);
  std::vector<std::pair<size_t, size_t>> ranges(parts);
  for (size_t u = 0; u < units;) {
    for (size_t p = 0; p < parts; ++p) {
      size_t from = u, w = 0;
      while (u < units && w < kPartWeight) w += weight(u++);
      ranges[p] = {from, u};
    }
    {
      // Parts without a thread (the system gives no more) are formatted here.
      std::vector<std::thread> workers;
      size_t p = 1;
      try {
        for (; p < parts; ++p)
          workers.emplace_back([&, p] { format(ranges[p].first, ranges[p].second, bufs[p]); });
      } catch (const std::system_error&) {
      }
      for (size_t q = p; q < parts; ++q) format(ranges[q].first, ranges[q].second, bufs[q]);
      format(ranges[0].first, ranges[0].second, bufs[0]);
      for (std::thread& t : workers) t.join();
    }
    for (OutBuf& b : bufs) out.write(b.take());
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
  bool written;
  try {
    written = write_codefile(*out);
  } catch (...) {
    out.reset();
    fs_.remove(temp);  // no partial file is left behind
    throw;
  }
  if (!written || !fs_.rename_over(temp, name)) {
    fs_.remove(temp);
    console_.put('\n');
    diag.p_error(msg_cod_write, name.c_str(), 231);
  }
}

}  // namespace vorn
