/*
 * Prints a DebugInfo as a text report of four tables: the regions, the use of each memory, the
 * largest symbols and the share of each source file. Each table is first collected as rows of
 * strings and written afterwards, since the column widths depend on all its rows. The info is only
 * read, and its file indexes are used without a check, so they must be valid.
 */
#include "debuginfo/memory_map.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vorn {

namespace {

constexpr uint32_t kCells = 65536;

// Four digits are the minimum, not the limit: 0x1F prints as 0x001F, and 0x1000F keeps its five
// digits.
std::string hex4(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// A table whose columns are as wide as their widest cell; columns marked
// `right` are aligned to the right (numbers).
class Table {
 public:
  // The heading becomes row 0, so it counts towards the widths, and its length sets the number of
  // columns. `right` needs one entry per column, and no row may be longer than the heading.
  Table(std::vector<std::string> head, std::vector<bool> right) : right_(std::move(right)) {
    rows_.push_back(std::move(head));
  }
  void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  void write(OutBuf& out) const {
    std::vector<size_t> width(rows_[0].size(), 0);
    for (const auto& row : rows_)
      for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
    for (const auto& row : rows_) {
      std::string line = "   ";
      for (size_t c = 0; c < row.size(); ++c) {
        // A right-aligned cell gets its padding in front, a left-aligned one behind: "12" under
        // the heading "size" has a pad of 2 and becomes "  12". The last column gets none behind
        // it, which avoids trailing blanks.
        const size_t pad = width[c] - row[c].size();
        const bool last = c + 1 == row.size();
        if (right_[c]) line.append(pad, ' ');
        line += row[c];
        if (!right_[c] && !last) line.append(pad, ' ');
        if (!last) line += "  ";
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.write(line);
      out.put('\n');
    }
  }

 private:
  std::vector<std::vector<std::string>> rows_;
  std::vector<bool> right_;
};

std::string place(const DebugInfo& info, int32_t file, uint32_t line) {
  // kNone is -1 and would become a huge index in the cast below, so it has to be caught first.
  if (file == DebugInfo::kNone) return "-";
  return info.files[static_cast<size_t>(file)].path + ":" + std::to_string(line);
}

// `whole` must not be zero. 16384 of 65536 gives "25.0 %".
std::string percent(uint64_t part, uint64_t whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return buf;
}

}  // namespace

void write_memory_map(const DebugInfo& info, OutBuf& out) {
  out.write(" - Memory map\n\n");
  const char* const unit[2] = {"words", "bytes"};

  out.write(" Regions (in the order of the code file; addresses in words for text, bytes for data)\n\n");
  Table regions({"memory", "start", "end", "size", "offset", "origin"}, {false, false, false, true, true, false});
  for (const DebugInfo::Region& r : info.regions) {
    // `end` is exclusive, so the table shows end - 1: a region from 0x0100 to 0x0110 has size 16
    // and ends at 0x010F. An empty region has no last address and shows "-".
    const uint32_t size = r.end - r.start;
    regions.add({memory_name(r.memory), hex4(r.start), size ? hex4(r.end - 1) : "-", std::to_string(size),
                 std::to_string(r.offset), place(info, r.file, r.line)});
  }
  regions.write(out);

  out.write("\n Memory use (of 65536 cells each; a cell that regions share counts once)\n\n");
  Table use({"memory", "unit", "used", "free", "used %"}, {false, false, true, true, true});
  for (Section s : {Section::text, Section::data}) {
    // One mark per cell instead of a sum of sizes, so that overlapping regions are not counted
    // twice. The mask wraps addresses past the top, keeping the index inside the vector: a region
    // from 0xFFF0 to 0x10010 marks the last 16 cells and the first 16.
    std::vector<char> used(kCells, 0);
    for (const DebugInfo::Region& r : info.regions) {
      if (r.memory != s) continue;
      for (uint32_t a = r.start; a < r.end; ++a) used[a & 0xFFFF] = 1;
    }
    const uint64_t n = static_cast<uint64_t>(std::count(used.begin(), used.end(), 1));
    use.add({memory_name(s), unit[s == Section::text ? 0 : 1], std::to_string(n), std::to_string(kCells - n),
             percent(n, kCells)});
  }
  use.write(out);

  // Pointers into info.symbols, which stays unchanged while they are used.
  std::vector<const DebugInfo::Symbol*> sized;
  for (const DebugInfo::Symbol& s : info.symbols)
    if (s.size && s.memory) sized.push_back(&s);
  // Being stable, the sort leaves symbols of equal size in the order of info.symbols, so the same
  // input gives the same list.
  std::stable_sort(sized.begin(), sized.end(),
                   [](const DebugInfo::Symbol* a, const DebugInfo::Symbol* b) { return *a->size > *b->size; });
  // The test matters: with fewer symbols than the limit, resize would lengthen the list with null
  // pointers.
  if (sized.size() > kMapLargestSymbols) sized.resize(kMapLargestSymbols);
  out.write("\n Largest symbols (a label's size runs to the next label of its region)\n\n");
  Table largest({"size", "memory", "address", "kind", "name", "defined"}, {true, false, false, false, false, false});
  for (const DebugInfo::Symbol* s : sized) {
    std::string name = s->name;
    if (s->kind == DebugInfo::SymbolKind::local_label) name += " (" + s->written + ":)";
    largest.add({std::to_string(*s->size), memory_name(*s->memory), hex4(static_cast<uint32_t>(*s->value)),
                 symbol_kind_name(s->kind), name, place(info, s->file, s->line)});
  }
  largest.write(out);

  out.write("\n Source files (what the statements written in each placed)\n\n");
  // Totals by file index, kept apart because text is counted in words and data in bytes. A file
  // that placed nothing still gets its row, with zeros.
  std::vector<uint64_t> words(info.files.size(), 0), bytes(info.files.size(), 0);
  for (const DebugInfo::Line& l : info.lines) (l.memory == Section::text ? words : bytes)[l.file] += l.size;
  Table files({"text words", "data bytes", "file"}, {true, true, false});
  for (size_t f = 0; f < info.files.size(); ++f)
    files.add({std::to_string(words[f]), std::to_string(bytes[f]), info.files[f].path});
  files.write(out);
}

}  // namespace vorn
