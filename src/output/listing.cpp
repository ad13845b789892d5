/*
 * Formats the human-readable parts of the log: the listing lines, the label listing and the
 * statistics. list_line is the entry for one source line and takes one of two paths: common lines
 * are built directly in the log's buffer, while lines with data bytes, a block count or very long
 * source go through separate log calls. Both paths must give the same columns, with the source
 * starting after 13 characters. Data bytes are passed on to list_bytes, which continues a row that
 * list_line has already begun.
 */
#include "output/listing.h"

#include <cstring>

namespace vorn {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void list_source(OutBuf& log, std::string_view source) {
  log.write(source);
  log.put('\n');
}

// The caller has already written "D", the address and a blank, so the first row adds just its
// digits and the source; later rows write their own address. Three bytes AA BB CC from address
// 0x0101 give "AA--" in the first row, then "D0102 CCBB". A half that no byte fills keeps its
// dashes.
void list_bytes(OutBuf& log, const ListedLine& line) {
  const uint8_t* bytes = line.bytes;
  const uint32_t n = line.byte_count;
  uint32_t addr = line.address;
  uint32_t i = 0;
  bool first = true;
  while (i < n) {
    char row[4] = {'-', '-', '-', '-'};
    const uint32_t row_addr = addr & ~1u;
    auto put = [&](int at, uint8_t b) {
      row[at] = kHexDigits[b >> 4];
      row[at + 1] = kHexDigits[b & 15];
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
      log.write(row, 4);
      log.write(line.expanded ? "  +" : "   ", 3);
      list_source(log, line.source);
      first = false;
    } else {
      log.put('D');
      log.hex(row_addr & 0xFFFF, 4);
      log.put(' ');
      log.write(row, 4);
      log.put('\n');
    }
  }
}

}  // namespace

void list_line(OutBuf& log, const ListedLine& line) {
  // The common lines, formatted straight into the log's buffer: the
  // address, a word or blanks, and a source line of ordinary length (a
  // block's line, with its count below, takes the general path).
  constexpr size_t kDirectSource = 4096;
  // Blocks stay out of this path because their count line is written at the end of the general
  // one.
  if (line.source.size() <= kDirectSource && !line.block &&
      (line.code != ListedLine::Code::bytes || line.byte_count == 0)) {
    // The 32 extra bytes hold the columns before the source and the final newline.
    char* const start = log.room(kDirectSource + 32);
    char* p = start;
    const bool text = line.section == Section::text;
    *p++ = text ? 'T' : 'D';
    const uint32_t address = line.address & (text ? 0xFFFF : 0xFFFE);
    p = put_hex_pair(put_hex_pair(p, address >> 8), address);
    *p++ = ' ';
    if (line.code == ListedLine::Code::word) {
      // The limit keeps the index below 16: 0xFFFFF >> 16 is 15, the last digit, while 0x100000
      // would index past the digits.
      if (line.word < 0x100000) {  // five digits
        *p++ = "0123456789ABCDEF"[line.word >> 16];
        p = put_hex_pair(put_hex_pair(p, line.word >> 8), line.word);
      } else {
        p = OutBuf::put_hex(p, line.word, 5);
      }
      *p++ = ' ';
      *p++ = line.expanded ? '+' : ' ';
    } else {
      // Six blanks stand for five digits and the blank after them, so the mark lands in the same
      // column as for a word.
      std::memset(p, ' ', 6);
      p += 6;
      *p++ = line.expanded ? '+' : ' ';
    }
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!line.source.empty()) std::memcpy(p, line.source.data(), line.source.size());
    p += line.source.size();
    *p++ = '\n';
    log.advance(static_cast<size_t>(p - start));
    return;
  }
  if (line.section == Section::text) {
    log.put('T');
    log.hex(line.address & 0xFFFF, 4);
  } else {
    log.put('D');
    log.hex(line.address & 0xFFFE, 4);
  }
  log.put(' ');
  switch (line.code) {
    case ListedLine::Code::word:
      log.hex(line.word, 5);
      log.write(line.expanded ? " +" : "  ", 2);
      list_source(log, line.source);
      break;
    case ListedLine::Code::bytes:
      if (line.byte_count > 0) {
        list_bytes(log, line);
        break;
      }
      [[fallthrough]];  // a data line that produces no bytes
    case ListedLine::Code::none:
      log.fill(' ', 6);
      log.put(line.expanded ? '+' : ' ');
      list_source(log, line.source);
      break;
  }
  if (line.block) {
    log.fill(' ', 13);
    log.printf("; %lu %s%s\n", static_cast<unsigned long>(line.block_count),
               line.section == Section::text ? (line.block_count == 1 ? "word" : "words")
                                             : (line.block_count == 1 ? "byte" : "bytes"),
               line.block_included ? " included" : "");
  }
}

void list_labels(OutBuf& log, const SymbolTable& symbols) {
  log.write("\n - label listing\n\n");
  for (const Symbol& s : symbols.nodes()) {
    if (s.kind != kGlobalLabel && s.kind != kLocalLabel) continue;
    // The name as a C string: up to a zero byte, if it holds one.
    std::string_view name = symbols.name(s);
    // Without a zero byte, find gives npos and substr keeps the whole name.
    name = name.substr(0, name.find('\0'));
    log.write("  ", 2);
    log.write(name);
    if (name.size() < 20) log.fill(' ', 20 - name.size());
    log.put(s.section == 0 ? 'T' : 'D');
    log.put('-');
    log.hex(s.value & 0xFFFF, 4, false);
    log.put('\n');
  }
  log.write("\n\n");
}

void print_statistics(OutBuf& log, const Statistics& stats, int32_t symbols) {
  log.write(" - Assembler Statistics:\n\n");
  log.printf("    text size [20-bit words]:       %ld\n", static_cast<long>(stats.text_words));
  log.printf("    data size [bytes]:              %ld\n", static_cast<long>(stats.data_bytes));
  log.printf("    symbols:                        %ld\n", static_cast<long>(symbols));
}

}  // namespace vorn
