// Where pass 2 puts what the lines produce: text words, data bytes, and the
// origins and address offsets that say where they belong. The code store
// implements it; a part of pass 2 assembled on a worker thread records the
// calls and has them performed in order later.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn {

enum class Section : uint8_t { text = 0, data = 1 };

class CodeSink {
 public:
  virtual ~CodeSink() = default;
  // Each of these returns false when the store has no room for another
  // block (the rest of the line's bytes are then dropped).
  virtual bool text_word(uint32_t word) = 0;
  // n bytes, or n zeros when `bytes` is null.
  virtual bool data_bytes(const uint8_t* bytes, uint32_t n) = 0;
  // A new region of `section` at byte address `start`.
  virtual bool origin(Section section, uint32_t start) = 0;
  // The address offset of the section's current region.
  virtual void address_offset(Section section, int32_t offset) = 0;
  // After a call that returned false: true when the sink holds as many
  // blocks as it may (a limit of its own), false when memory ran out.
  virtual bool at_limit() const { return false; }
  // The most blocks the sink may hold, for the report of that limit.
  virtual size_t block_limit() const { return 0; }
};

}  // namespace vorn
