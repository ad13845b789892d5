// Which line first wrote each address of the text and the data memory in
// this run, so that code or data written over earlier code or data (an
// .org back into what was already assembled) is reported.
//
// Both memories have 65536 addresses: one entry per address (file and
// line), made the first time something is written.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class WrittenAddresses {
 public:
  static constexpr uint32_t kAddresses = 0x10000;

  // The first line that wrote an address: its file and its line number.
  struct Writer {
    std::string_view file;
    uint32_t line = 0;
    uint32_t address = 0;  // the first address written over
  };

  void clear() {
    for (Memory& m : memories_) m = Memory{};
    files_.clear();
    main_id_ = 0;
  }

  // Notes that `line` of `file` writes `count` addresses from `start` of
  // memory `memory` (0 text, 1 data); addresses past the end are not kept.
  // `main_source`: the line is one of the main source, whose name is the
  // same for every such line of the pass. True when this starts a new run
  // of addresses written over (one that does not continue where the last
  // write over in this memory ended), with the first writer of its first
  // address in `first`.
  bool write(int memory, uint32_t start, uint32_t count, std::string_view file, bool main_source, uint32_t line,
             Writer& first) {
    Memory& m = memories_[memory];
    if (m.by.empty()) [[unlikely]]
      m.by.assign(kAddresses, Entry{});
    uint32_t id = main_id_;
    if (!main_source || id == 0) [[unlikely]] {
      id = file_id(file);
      if (main_source) main_id_ = id;
    }
    const uint32_t end = start + count < kAddresses ? start + count : kAddresses;
    bool over = false;
    for (uint32_t a = start; a < end; ++a) {
      Entry& e = m.by[a];
      if (e.file == 0) [[likely]] {
        e = {id, line};
      } else if (!over) {
        first = {files_[e.file - 1], e.line, a};
        over = true;
      }
    }
    const bool continues = m.over && start == m.next;
    m.over = over;
    m.next = start + count;
    return over && !continues;
  }

 private:
  struct Entry {
    uint32_t file = 0;  // 1 + index in files_, 0: not written
    uint32_t line = 0;
  };
  struct Memory {
    std::vector<Entry> by;  // who wrote each address
    bool over = false;      // the last write in this memory wrote over something
    uint32_t next = 0;      // where the last write ended
  };
  uint32_t file_id(std::string_view file) {
    if (!files_.empty() && files_[last_] == file) return last_ + 1;
    for (size_t i = 0; i < files_.size(); ++i) {
      if (files_[i] == file) {
        last_ = static_cast<uint32_t>(i);
        return last_ + 1;
      }
    }
    files_.emplace_back(file);
    last_ = static_cast<uint32_t>(files_.size() - 1);
    return last_ + 1;
  }

  Memory memories_[2];
  std::deque<std::string> files_;  // grows at the end only: views into it stay valid
  uint32_t last_ = 0;
  uint32_t main_id_ = 0;  // the id of the main source, once it wrote
};

}  // namespace vorn
