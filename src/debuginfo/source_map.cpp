/*
 * Relates the records of a code file to the line entries of a debug-info file. build() lays the
 * records of each memory end to end over that memory's regions and notes the region and first
 * address of each; line_at() then turns a byte offset into an address and searches the region's
 * entries for it. The queries need a build() that returned nothing. The DebugInfo is kept by
 * pointer, so it must outlive the map and stay unchanged.
 */
#include "debuginfo/source_map.h"

#include <algorithm>

namespace vorn {

std::optional<std::string> SourceMap::build(const CodeFile& file, const DebugInfo& info) {
  info_ = &info;
  records_.assign(file.records.size(), RecordPlace{});
  lines_of_.assign(info.regions.size(), {});
  // info.lines is sorted by address within a memory, so each region's list comes out ascending, as
  // the binary search in line_at requires.
  for (uint32_t i = 0; i < info.lines.size(); ++i) lines_of_[info.lines[i].region].push_back(i);
  for (Section memory : {Section::text, Section::data}) {
    const uint32_t unit = memory == Section::text ? 4 : 1;
    size_t region = 0;
    uint64_t used = 0;  // units of the region taken by records so far
    // Moves on to the next region of this memory that has any cells. Empty regions must be skipped
    // because no record fills them, and the next record would seem to run past their end.
    auto next_region = [&] {
      while (region < info.regions.size() &&
             (info.regions[region].memory != memory || info.regions[region].end == info.regions[region].start))
        ++region;
    };
    next_region();
    for (size_t r = 0; r < file.records.size(); ++r) {
      const CodeRecord& rec = file.records[r];
      if (rec.text != (memory == Section::text)) continue;
      if (region >= info.regions.size()) return "line " + std::to_string(rec.line) + " of the code file lies in no region";
      const DebugInfo::Region& reg = info.regions[region];
      const uint64_t units = rec.bytes.size() / unit;
      // A record may not reach across two regions. With a region from 0x100 to 0x110, two text
      // records of 32 bytes take 8 words each, at 0x100 and 0x108; the region is then full and the
      // next record starts the following one.
      if (used + units > reg.end - reg.start) {
        return "line " + std::to_string(rec.line) + " of the code file runs past its region";
      }
      records_[r] = {static_cast<uint32_t>(region), static_cast<uint32_t>(reg.start + used)};
      used += units;
      if (used == reg.end - reg.start) {
        ++region;
        used = 0;
        next_region();
      }
    }
    // Records have run out while a region is still waiting or partly filled, so the two files do
    // not belong together.
    if (region < info.regions.size() || used != 0) return std::string("the code file ends before the ") +
                                                          memory_name(memory) + " regions do";
  }
  return std::nullopt;
}

int32_t SourceMap::line_at(size_t record, size_t offset, bool* starts) const {
  const RecordPlace& p = records_[record];
  const DebugInfo::Region& region = info_->regions[p.region];
  // The division drops the position inside a word: in a text record that starts at 0x100, bytes 4
  // to 7 all give 0x101.
  const uint32_t address = p.first + static_cast<uint32_t>(offset / (region.memory == Section::text ? 4 : 1));
  const std::vector<uint32_t>& lines = lines_of_[p.region];
  // The last entry that starts at or below the address.
  auto at = std::upper_bound(lines.begin(), lines.end(), address,
                             [&](uint32_t a, uint32_t i) { return a < info_->lines[i].address; });
  // Cleared before the search, so it is false whenever -1 is returned.
  if (starts) *starts = false;
  if (at == lines.begin()) return -1;
  const DebugInfo::Line& l = info_->lines[*(at - 1)];
  // The entry found begins early enough but may end before the address, which then lies in a gap
  // between entries.
  if (address >= l.address + l.size) return -1;
  if (starts) *starts = address == l.address;
  return static_cast<int32_t>(*(at - 1));
}

// `line` must be a real index; the -1 that line_at can return has to be sorted out by the caller.
std::string SourceMap::place(int32_t line) const {
  const DebugInfo::Line& l = info_->lines[static_cast<size_t>(line)];
  return info_->files[l.file].path + ":" + std::to_string(l.line);
}

}  // namespace vorn
