// The disassembly of a code file as an assembly source.
#include "output/disassembly.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "encode/decoder.h"
#include "lex/keywords.h"

namespace vorn {

namespace {

const std::string kIndent(8, ' ');
constexpr size_t kCommentColumn = 40;

std::string hex(const char* fmt, uint32_t v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// An operand can name a label whose name is an identifier and no register
// keyword of either set (those scan as registers in the operand field).
bool usable_in_operands(const std::string& name) {
  if (name.empty() || name.size() > 81) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  const Keyword* kw = nullptr;
  return find_keyword(kDspRegisters, name.c_str(), kDspRegisterCount, &kw) == 0;
}

// The labels of one section: by value, in code-file order, each written once.
class Labels {
 public:
  void add(const CodeSymbol& s) {
    by_value_[s.value].push_back(s.name);
    // A label above 0xFFFF cannot be placed (see put_rest).
    if (s.value <= 0xFFFF && usable_in_operands(s.name)) first_.emplace(s.value, s.name);
  }
  // The first label with this value that an operand can name.
  const std::string* name(uint32_t value) const {
    auto it = first_.find(value);
    return it == first_.end() ? nullptr : &it->second;
  }
  // Writes the labels of `value` not written yet, one per line.
  void put(std::string& out, uint32_t value) {
    auto it = by_value_.find(value);
    if (it == by_value_.end() || written_.count(value)) return;
    written_.insert(value);
    for (const std::string& n : it->second) out += n + ":\n";
  }
  // Writes the labels still missing, each after an origin at its value; a
  // label above 0xFFFF, which no origin reaches, becomes a comment that
  // names the section (`what`).
  void put_rest(std::string& out, const char* what) {
    for (const auto& [value, names] : by_value_) {
      if (written_.count(value)) continue;
      if (value > 0xFFFF) {
        for (const std::string& n : names) {
          out += "; " + std::string(what) + " label " + n + hex(" at 0x%X lies outside the memory\n", value);
        }
        continue;
      }
      out += kIndent + hex(".org 0x%04X\n", value);
      put(out, value);
    }
  }
  bool empty() const { return by_value_.empty(); }
  bool any_at(uint32_t value) const { return by_value_.count(value) != 0; }

 private:
  std::map<uint32_t, std::vector<std::string>> by_value_;
  std::map<uint32_t, std::string> first_;
  std::set<uint32_t> written_;
};

void line_with_comment(std::string& out, const std::string& text, const std::string& comment) {
  std::string s = kIndent + text;
  s.resize(std::max(s.size() + 1, kCommentColumn), ' ');
  out += s + "; " + comment + "\n";
}

// The location (the section's origin value) of a region that starts at byte
// address `address`: the address in the section's unit, cut to the 64K that
// an origin takes; an address offset makes up the rest.
uint32_t region_location(uint32_t address, uint32_t unit) { return (address / unit) & 0xFFFF; }

// Records of a section continue the previous one (no origin needed) when it
// was a full record of 16 bytes ending where this one starts: the assembler
// writes a shorter record only at the end of a region.
bool continues(const CodeRecord* prev, const CodeRecord& r) {
  return prev && prev->bytes.size() == 16 && r.address == prev->address + 16;
}

// True when the regions of the section start at ascending locations. The
// assembler writes the regions in the order of their locations, so then
// plain origins give the records in their order.
bool regions_ascend(const CodeFile& file, bool text) {
  const CodeRecord* prev = nullptr;
  bool first = true;
  uint32_t last = 0;
  for (const CodeRecord& r : file.records) {
    if (r.text != text) continue;
    if (!continues(prev, r)) {
      uint32_t location = region_location(r.address, text ? 4 : 1);
      if (!first && location <= last) return false;
      first = false;
      last = location;
    }
    prev = &r;
  }
  return true;
}

// Opens a region at byte address `address`. When the regions do not ascend,
// each one after the first is opened at the top of the section first: the
// region that this makes takes the last place in the assembler's order, and
// the second origin (the region still empty) only moves it to its location.
void open_region(std::string& out, uint32_t address, uint32_t unit, bool keep_order, bool first) {
  uint32_t location = region_location(address, unit);
  if (keep_order && !first) out += kIndent + ".org 0xFFFF\n";
  out += kIndent + hex(".org 0x%04X\n", location);
  uint32_t offset = address - location * unit;
  if (offset != 0) out += kIndent + hex(".adrofs 0x%X\n", offset);
}

const char* const kOrderNote =
    "; The records are not in address order here. Each region after the first\n"
    "; is opened at 0xFFFF and then moved to its address, which keeps the order.\n";

void text_section(std::string& out, const CodeFile& file, Labels& labels, const AddressNames& names,
                  const DisassemblyNotes* notes) {
  bool any = !labels.empty();
  for (const CodeRecord& r : file.records) any = any || r.text;
  if (!any) return;
  out += "\n" + kIndent + ".text\n";
  const bool keep_order = !regions_ascend(file, true);
  if (keep_order) out += kOrderNote;

  bool dsp = false;
  const CodeRecord* prev = nullptr;
  uint32_t location = 0;
  for (size_t n = 0; n < file.records.size(); ++n) {
    const CodeRecord& r = file.records[n];
    if (!r.text) continue;
    if (!continues(prev, r)) {
      if (prev) labels.put(out, location);
      open_region(out, r.address, 4, keep_order, !prev);
      location = region_location(r.address, 4);
    }
    prev = &r;
    for (size_t i = 0; i + 4 <= r.bytes.size(); i += 4, ++location) {
      labels.put(out, location);
      if (notes) out += notes->before(n, i);
      uint32_t word = record_word(r, i);
      std::optional<DecodedInstruction> d = decode_instruction(word, location);
      if (!d) {
        std::string what = word > 0xFFFFF ? hex("T%04X ", location) + hex("%08X wider than 20 bits", word)
                                          : hex("T%04X ", location) + hex("%05X no instruction", word);
        line_with_comment(out, hex(word > 0xFFFFF ? ".long 0x%08X" : ".long 0x%05X", word), what);
        continue;
      }
      if (d->needs_dsp != dsp) {
        dsp = d->needs_dsp;
        out += kIndent + (dsp ? ".isa dsp\n" : ".isa base\n");
      }
      line_with_comment(out, instruction_text(*d, names), hex("T%04X ", location) + hex("%05X", word));
    }
  }
  if (prev) labels.put(out, location);
  if (dsp) out += kIndent + ".isa base\n";
  labels.put_rest(out, "text");
}

void data_section(std::string& out, const CodeFile& file, Labels& labels, const DisassemblyNotes* notes) {
  bool any = !labels.empty();
  for (const CodeRecord& r : file.records) any = any || !r.text;
  if (!any) return;
  out += "\n" + kIndent + ".data\n";
  const bool keep_order = !regions_ascend(file, false);
  if (keep_order) out += kOrderNote;

  const CodeRecord* prev = nullptr;
  uint32_t location = 0;
  for (size_t k = 0; k < file.records.size(); ++k) {
    const CodeRecord& r = file.records[k];
    if (r.text) continue;
    if (!continues(prev, r)) {
      if (prev) labels.put(out, location);
      open_region(out, r.address, 1, keep_order, !prev);
      location = region_location(r.address, 1);
    }
    prev = &r;
    // One .byte line per record, split where a label or a note stands.
    size_t i = 0;
    std::string note = notes ? notes->before(k, 0) : std::string();
    while (i < r.bytes.size()) {
      labels.put(out, location);
      out += note;
      note.clear();
      std::string text = ".byte ";
      uint32_t first = location;
      size_t n = 0;
      do {
        if (n++) text += ", ";
        text += hex("0x%02X", r.bytes[i]);
        ++i;
        ++location;
        if (notes && i < r.bytes.size()) note = notes->before(k, i);
      } while (i < r.bytes.size() && !labels.any_at(location) && note.empty());
      line_with_comment(out, text, hex("D%04X", first));
    }
  }
  if (prev) labels.put(out, location);
  labels.put_rest(out, "data");
}

}  // namespace

std::string disassemble(const CodeFile& file, const std::string& name, const DisassemblyNotes* notes) {
  std::string out = "; disassembly of " + name + "\n";
  Labels text_labels, data_labels;
  bool constants = false;
  for (const CodeSymbol& s : file.symbols) {
    if (!notes && s.kind == 'T') text_labels.add(s);
    if (!notes && s.kind == 'D') data_labels.add(s);
    if (s.kind == 'C') {
      if (!constants) out += "\n";
      constants = true;
      out += kIndent + ".set " + s.name + hex(", 0x%X\n", s.value);
    }
  }
  if (notes) {
    for (const CodeSymbol& s : notes->labels) (s.kind == 'T' ? text_labels : data_labels).add(s);
  }
  AddressNames names;
  names.text = [&](uint32_t v) { return text_labels.name(v); };
  names.data = [&](uint32_t v) { return data_labels.name(v); };
  text_section(out, file, text_labels, names, notes);
  data_section(out, file, data_labels, notes);
  return out;
}

}  // namespace vorn
