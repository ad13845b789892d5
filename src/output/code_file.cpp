/*
 * Writes the text of the code file: blocks of bytes become records of up to 16 bytes, and symbols
 * become S lines. The work is numbered as units, text blocks first, then data blocks, then symbol
 * nodes, so a range of units can be formatted on its own; consecutive ranges joined in order give
 * the same text as one pass.
 */
#include "output/code_file.h"

#include <cstring>

namespace vorn {

// Bytes 12 34 at address 0x100 with kind T give "T-00000100 02  12 34". The count has two decimal
// digits, so it must stay below 100; format() passes at most 16.
void put_record(OutBuf& out, char kind, const uint8_t* bytes, int count, uint32_t address) {
  // Formatted straight into the buffer.
  char* const rec = out.room(16 + 3 * 256 + 1);
  char* p = rec;
  *p++ = kind;
  *p++ = '-';
  for (int shift = 24; shift >= 0; shift -= 8) p = put_hex_pair(p, address >> shift);
  *p++ = ' ';
  *p++ = static_cast<char>('0' + count / 10 % 10);
  *p++ = static_cast<char>('0' + count % 10);
  *p++ = ' ';
  for (int i = 0; i < count; ++i, p += 3) {
    p[0] = ' ';
    put_hex_pair(p + 1, bytes[i]);
  }
  *p++ = '\n';
  out.advance(static_cast<size_t>(p - rec));
}

void put_symbol_line(OutBuf& out, const SymbolTable& symbols, const Symbol& s) {
  char kind;
  if (s.kind == kGlobalLabel) {
    kind = s.section == 0 ? 'T' : 'D';
  } else if (s.kind == kConstant) {
    kind = 'C';
  } else {
    return;
  }
  // The name as a C string: up to a zero byte, if it holds one.
  std::string_view name = symbols.name(s);
  name = name.substr(0, name.find('\0'));
  out.write("S-", 2);
  out.hex(s.value, 8, false);
  out.put(' ');
  out.put(kind);
  out.put(' ');
  out.write(name);
  out.put('\n');
}

CodeFileUnits::CodeFileUnits(const CodeStore& code, const SymbolTable& symbols) : symbols_(symbols) {
  for (Section s : {Section::text, Section::data}) {
    const char kind = s == Section::text ? 'T' : 'D';
    code.for_each_region(s, [&](const CodeBlock& head) {
      // Only pointers to the blocks are kept, so the blocks must outlive this object.
      for (const CodeBlock* b = &head; b; b = b->next) blocks_.push_back({b, kind});
    });
  }
}

void CodeFileUnits::format(size_t from, size_t to, OutBuf& out) const {
  const std::vector<Symbol>& nodes = symbols_.nodes();
  for (size_t u = from; u < to; ++u) {
    // With 3 blocks, unit 4 is nodes[1].
    if (u >= blocks_.size()) {
      put_symbol_line(out, symbols_, nodes[u - blocks_.size()]);
      continue;
    }
    const CodeBlock& b = *blocks_[u].block;
    for (int off = 0; off < b.count; off += 16) {
      const int n = b.count - off < 16 ? b.count - off : 16;
      put_record(out, blocks_[u].kind, b.bytes + off, n,
                 b.start + static_cast<uint32_t>(b.address_offset) + static_cast<uint32_t>(off));
    }
  }
}

}  // namespace vorn
