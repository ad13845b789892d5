// Memory images of a code file's text or data section.
#include "output/memory_image.h"

#include <cstdio>

namespace vorn {

namespace {

// Formats a single 32-bit value; the format must have exactly one conversion for it, and text
// beyond 127 characters is cut off.
std::string hex(const char* fmt, uint32_t v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// The line number doubles as the mark of a written cell, so it must not be 0. The empty flag makes
// the first cell set both bounds, whatever they held before.
void put_cell(SectionImage& img, uint32_t at, uint32_t v, int line) {
  img.value[at] = v;
  img.line[at] = line;
  if (img.empty || at < img.lowest) img.lowest = at;
  if (img.empty || at > img.highest) img.highest = at;
  img.empty = false;
}

std::string readmemh(const SectionImage& img) {
  std::string out;
  const char* cell = img.text ? "%05X\n" : "%02X\n";
  bool after_cell = false;  // the previous address was written
  for (uint32_t a = 0; a < SectionImage::kCells; ++a) {
    if (!img.line[a]) {
      after_cell = false;
      continue;
    }
    // An address line opens each run of written cells: cells 0, 1 and 5 give "@0000", two values,
    // "@0005" and one value.
    if (!after_cell) out += hex("@%04X\n", a);
    out += hex(cell, img.value[a]);
    after_cell = true;
  }
  return out;
}

std::string mif(const SectionImage& img) {
  std::string out = img.text ? "WIDTH=20;\n" : "WIDTH=8;\n";
  out += "DEPTH=65536;\n\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\n\nCONTENT BEGIN\n";
  const std::string zero = img.text ? "00000" : "00";
  const char* cell = img.text ? "%05X" : "%02X";
  uint32_t a = 0;
  while (a < SectionImage::kCells) {
    if (img.line[a]) {
      out += hex("    %04X : ", a) + hex(cell, img.value[a]) + ";\n";
      ++a;
      continue;
    }
    // Extends the gap to the last unwritten cell. With cells 0 and 5 of a data image written, a is
    // 1 and b stops at 4, giving "[0001..0004] : 00;".
    uint32_t b = a;
    while (b + 1 < SectionImage::kCells && !img.line[b + 1]) ++b;
    if (a == b) {
      out += hex("    %04X : ", a) + zero + ";\n";
    } else {
      out += hex("    [%04X..", a) + hex("%04X] : ", b) + zero + ";\n";
    }
    a = b + 1;
  }
  out += "END;\n";
  return out;
}

// The bytes of the image by byte address, and which of them are written.
struct Bytes {
  std::vector<uint8_t> value;
  std::vector<bool> used;
};

// Spreads each cell over its bytes, lowest first: text cell 2 holding 0x12345 fills bytes 8 to 11
// with 45 23 01 00. The top byte counts as used even when zero, so a written word has no gap
// inside it.
Bytes bytes_of(const SectionImage& img) {
  const uint32_t width = img.text ? 4 : 1;
  Bytes b;
  b.value.assign(SectionImage::kCells * width, 0);
  b.used.assign(SectionImage::kCells * width, false);
  for (uint32_t a = 0; a < SectionImage::kCells; ++a) {
    if (!img.line[a]) continue;
    for (uint32_t i = 0; i < width; ++i) {
      b.value[a * width + i] = static_cast<uint8_t>(img.value[a] >> (8 * i));
      b.used[a * width + i] = true;
    }
  }
  return b;
}

// The checksum makes all bytes of the record add up to 0 modulo 256. For the end record the sum is
// 1, so it ends in FF; the outer mask turns 0x100 into 00 when the sum's low byte is already 0.
void ihex_record(std::string& out, uint8_t type, uint16_t offset, const uint8_t* data, size_t n) {
  uint32_t sum = static_cast<uint32_t>(n) + (offset >> 8) + (offset & 0xFF) + type;
  out += hex(":%02X", static_cast<uint32_t>(n)) + hex("%04X", offset) + hex("%02X", type);
  for (size_t i = 0; i < n; ++i) {
    out += hex("%02X", data[i]);
    sum += data[i];
  }
  out += hex("%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

std::string ihex(const SectionImage& img) {
  Bytes b = bytes_of(img);
  std::string out;
  // Starting at 0 means that data in the first 64K needs no address record. Text cell 0x4000 lies
  // at byte 0x10000, so upper becomes 1 and ":020000040001F9" precedes its data.
  uint32_t upper = 0;  // the upper 16 address bits in force
  size_t a = 0;
  while (a < b.value.size()) {
    if (!b.used[a]) {
      ++a;
      continue;
    }
    // Up to 16 written bytes in a row, inside one 64K segment.
    size_t n = 1;
    while (n < 16 && a + n < b.value.size() && b.used[a + n] && ((a + n) & 0xFFFF) != 0) ++n;
    if ((a >> 16) != upper) {
      upper = static_cast<uint32_t>(a >> 16);
      const uint8_t ela[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
      ihex_record(out, 4, 0, ela, 2);
    }
    // The offset field has just 16 bits, which is why the run above stops at a 64K boundary: one
    // record cannot span two upper halves.
    ihex_record(out, 0, static_cast<uint16_t>(a & 0xFFFF), &b.value[a], n);
    a += n;
  }
  ihex_record(out, 1, 0, nullptr, 0);
  return out;
}

std::string bin(const SectionImage& img) {
  // An empty image still has both bounds at 0, which would otherwise produce one zero cell.
  if (img.empty) return "";
  Bytes b = bytes_of(img);
  const size_t width = img.text ? 4 : 1;
  // The end is exclusive: text cells 2 to 3 give bytes 8 up to 16, eight in all. Gaps come out as
  // zeros because bytes_of clears the buffer first.
  size_t from = img.lowest * width;
  size_t to = (img.highest + 1) * width;
  return std::string(reinterpret_cast<const char*>(b.value.data()) + from, to - from);
}

}  // namespace

std::optional<ImageFormat> image_format(const std::string& name) {
  if (name == "readmemh") return ImageFormat::readmemh;
  if (name == "mif") return ImageFormat::mif;
  if (name == "ihex") return ImageFormat::ihex;
  if (name == "bin") return ImageFormat::bin;
  return std::nullopt;
}

// Stops at the first error, leaving in `out` the cells placed so far, so the image is complete
// only when nothing is returned. Records of the other section are skipped without being checked.
std::optional<CodeFileError> build_section(const CodeFile& file, bool text, SectionImage& out) {
  out = SectionImage{};
  out.text = text;
  out.value.assign(SectionImage::kCells, 0);
  out.line.assign(SectionImage::kCells, 0);
  out.offset.assign(SectionImage::kCells, 0);
  for (const CodeRecord& r : file.records) {
    if (r.text != text) continue;
    if (text && r.address % 4 != 0) {
      return CodeFileError{r.line, hex("text record at byte address 0x%08X is not on a word boundary", r.address)};
    }
    const size_t step = text ? 4 : 1;
    for (size_t i = 0; i < r.bytes.size(); i += step) {
      // The index is in cells, not bytes: a text record at byte address 0x10 puts its bytes from i
      // = 4 into word 4 + 1 = 5.
      uint64_t at = (text ? r.address / 4 : r.address) + i / step;
      if (at >= SectionImage::kCells) {
        return CodeFileError{r.line, text ? hex("word address 0x%X is outside the text memory (0..0xFFFF)",
                                                static_cast<uint32_t>(at))
                                          : hex("byte address 0x%X is outside the data memory (0..0xFFFF)",
                                                static_cast<uint32_t>(at))};
      }
      uint32_t cell = static_cast<uint32_t>(at);
      // A second write is an error even if it brings the same value. Both places are reported,
      // each as a line and a byte offset into its own record.
      if (out.line[cell]) {
        CodeFileError e{r.line, hex(text ? "word address 0x%04X" : "data address 0x%04X", cell) +
                                    " is written again (first by line " + std::to_string(out.line[cell]) +
                                    "): overlapping records"};
        e.first_line = out.line[cell];
        e.first_offset = out.offset[cell];
        e.offset = i;
        return e;
      }
      put_cell(out, cell, text ? record_word(r, i) : r.bytes[i], r.line);
      out.offset[cell] = static_cast<uint32_t>(i);
    }
  }
  return std::nullopt;
}

std::optional<CodeFileError> write_image(const SectionImage& image, ImageFormat format, std::string& out) {
  // The other two formats write four bytes per text word, so they can carry a wider value
  // unchanged. The check runs before any output, so on an error `out` keeps its old content.
  if (image.text && (format == ImageFormat::readmemh || format == ImageFormat::mif)) {
    for (uint32_t a = 0; a < SectionImage::kCells; ++a) {
      if (image.line[a] && image.value[a] > 0xFFFFF) {
        return CodeFileError{image.line[a], hex("word 0x%08X", image.value[a]) +
                                                hex(" at word address 0x%04X is wider than 20 bits", a)};
      }
    }
  }
  switch (format) {
    case ImageFormat::readmemh: out = readmemh(image); break;
    case ImageFormat::mif: out = mif(image); break;
    case ImageFormat::ihex: out = ihex(image); break;
    case ImageFormat::bin: out = bin(image); break;
  }
  return std::nullopt;
}

}  // namespace vorn
