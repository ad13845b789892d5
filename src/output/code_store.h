// The code store: where pass 2 keeps the text words and data bytes until
// the code file is written.
//
// Each section holds regions, one per origin directive (and one that starts
// at address 0), each a chain of 256-byte blocks. The code file lists the
// regions of a section in the order of one index, sorted by start address:
// a region whose start equals an earlier one's comes before it, and a region
// that was re-based while still empty keeps the place it had (its key is
// held between its neighbours', so later regions find their place as if it
// had not moved).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "output/code_sink.h"

namespace vorn {

struct CodeBlock {
  static constexpr int kSize = 256;
  uint8_t bytes[kSize];
  uint32_t start = 0;          // byte address of bytes[0]
  int32_t address_offset = 0;  // added to every address written for this block
  int32_t count = 0;           // bytes used
  CodeBlock* next = nullptr;   // continuation after the 256th byte
};

class CodeStore final : public CodeSink {
 public:
  // The most blocks a run may hold by default (64 MiB of code and data): a
  // source that asks for more, say thousands of `.p2align 16` fills, gets
  // the report of this limit instead of exhausting the machine's memory.
  static constexpr size_t kDefaultMaxBlocks = size_t(1) << 18;

  explicit CodeStore(size_t max_blocks = kDefaultMaxBlocks) : max_blocks_(max_blocks) {}

  void set_max_blocks(size_t n) { max_blocks_ = n; }
  // Drops everything, giving the memory back.
  void clear() {
    for (Order& o : order_) o.clear();
    current_[0] = current_[1] = nullptr;
    heads_[0] = heads_[1] = nullptr;
    std::deque<CodeBlock>().swap(blocks_);
  }
  // Drops everything; each section gets an empty region at address 0.
  void start();

  bool text_word(uint32_t word) override;
  bool data_bytes(const uint8_t* bytes, uint32_t n) override;
  bool origin(Section section, uint32_t start) override;
  void address_offset(Section section, int32_t offset) override;

  // Calls f(first block) for each region of `section` in file order; a
  // region's other blocks follow through `next`.
  template <class F>
  void for_each_region(Section section, F f) const {
    for (const auto& entry : order_[index(section)]) f(*entry.second);
  }
  size_t blocks() const { return blocks_.size(); }
  // The first block of the region that takes the section's next byte (null
  // before start()).
  const CodeBlock* region(Section section) const { return heads_[index(section)]; }
  bool at_limit() const override { return blocks_.size() >= max_blocks_; }
  size_t block_limit() const override { return max_blocks_; }

 private:
  using Order = std::multimap<uint32_t, CodeBlock*>;
  static int index(Section s) { return static_cast<int>(s); }
  CodeBlock* new_block();
  bool store(CodeBlock*& cur, const uint8_t* bytes, uint32_t n);

  size_t max_blocks_;
  std::deque<CodeBlock> blocks_;
  Order order_[2];               // each section's regions, keyed by start
  Order::iterator last_[2];      // the section's most recently opened region
  CodeBlock* current_[2] = {};   // the block that takes the section's next byte
  CodeBlock* heads_[2] = {};     // the first block of its region
};

}  // namespace vorn
