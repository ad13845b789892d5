// Where each word and byte of a code file came from, by its debug-info
// file: the records of each memory, in file order, fill the regions of
// that memory in order, and each unit of a region is covered by the line
// entry whose address range holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "debuginfo/debug_info.h"
#include "output/codefile_reader.h"

namespace vorn {

class SourceMap {
 public:
  // Relates `file` to `info`; what does not fit (the debug-info file was
  // written for another code file) is returned.
  std::optional<std::string> build(const CodeFile& file, const DebugInfo& info);

  // The line entry (index into info.lines) that covers byte `offset` of
  // record `record` (an index into file.records), or -1; `starts` tells
  // whether the entry begins there.
  int32_t line_at(size_t record, size_t offset, bool* starts = nullptr) const;
  // The region (index into info.regions) record `record` lies in.
  uint32_t region_of(size_t record) const { return records_[record].region; }
  // "FILE:LINE" of line entry `line`.
  std::string place(int32_t line) const;

 private:
  struct RecordPlace {
    uint32_t region = 0;
    uint32_t first = 0;  // the record's first unit, as an address of the region
  };
  const DebugInfo* info_ = nullptr;
  std::vector<RecordPlace> records_;
  std::vector<std::vector<uint32_t>> lines_of_;  // per region: its line entries by address
};

}  // namespace vorn
