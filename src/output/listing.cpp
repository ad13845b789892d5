// The human-readable parts of the log file: one listing line per source
// line in pass 2, the label listing and the statistics.
#include "driver/assembler.h"

namespace vorn {

namespace {
constexpr char hextab[] = "0123456789ABCDEF";
}

void Assembler::listline() {
  if (sec_type == 0) {
    logfp->put('T');
    logfp->hex(list_address & 0xFFFF, 4);
  } else {
    logfp->put('D');
    logfp->hex(list_address & 0xFFFE, 4);
  }
  logfp->put(' ');
  if (linetype == lt_instruction || (linetype == lt_data && sec_type == 0)) {
    listtext();
  } else if (linetype == lt_data && cexprix > 0) {
    listdata();
  } else {
    // Comments, labels, directives, and data lines that produce no bytes.
    logfp->fill(' ', 7);
    listsource();
  }
}

void Assembler::listtext() {
  logfp->hex(opcode, 5);
  logfp->write("  ", 2);
  listsource();
}

void Assembler::listsource() {
  logfp->write(reinterpret_cast<const char*>(line_buf.data()), line_end);
  logfp->put('\n');
}

void Assembler::listdata() {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(la_back);
  const int n = cexprix;
  uint32_t addr = list_address;
  int i = 0;
  bool first = true;
  while (i < n) {
    char row[4] = {'-', '-', '-', '-'};
    const uint32_t row_addr = addr & ~1u;
    auto put = [&](int at, uint8_t b) {
      row[at] = hextab[b >> 4];
      row[at + 1] = hextab[b & 15];
    };
    if (addr & 1) {
      put(0, bytes[i++]);  // odd address: left half
      ++addr;
    } else {
      put(2, bytes[i++]);  // even address: right half
      ++addr;
      if (i < n) {
        put(0, bytes[i++]);
        ++addr;
      }
    }
    if (first) {
      logfp->write(row, 4);
      logfp->write("   ", 3);
      listsource();
      first = false;
    } else {
      logfp->put('D');
      logfp->hex(row_addr & 0xFFFF, 4);
      logfp->put(' ');
      logfp->write(row, 4);
      logfp->put('\n');
    }
  }
}

void Assembler::list_labels() {
  logfp->write("\n - label listing\n\n");
  for (const symnode& n : syms.nodes()) {
    if (n.sym_type != sym_global && n.sym_type != sym_local) continue;
    // The name as a C string: up to a zero byte, if it holds one.
    std::string_view name = syms.name(n);
    name = name.substr(0, name.find('\0'));
    logfp->write("  ", 2);
    logfp->write(name);
    if (name.size() < 20) logfp->fill(' ', 20 - name.size());
    logfp->put(n.sym_sect == 0 ? 'T' : 'D');
    logfp->put('-');
    logfp->hex(n.sym_value & 0xFFFF, 4, false);
    logfp->put('\n');
  }
  logfp->write("\n\n");
}

void Assembler::printstat() {
  logfp->write(" - Assembler Statistics:\n\n");
  logfp->printf("    text size [20-bit words]:       %ld\n", static_cast<long>(text_words));
  logfp->printf("    data size [bytes]:              %ld\n", static_cast<long>(data_bytes));
  logfp->printf("    symbols:                        %ld\n", static_cast<long>(syms.symbols()));
}

}  // namespace vorn
