// The bytes of a data directive: its expression values, each cut to the
// directive's size and laid out least significant byte first.
#pragma once

#include <cstdint>

#include "parse/operand_record.h"

namespace vorn {

enum class DataSize : uint8_t { none = 0, byte = 1, half = 2, word = 4 };

// Writes the bytes of every expression of `ops` at `size` into `out` (room
// for OperandRecord::kMaxExpressions * 4 bytes); returns how many.
inline uint32_t pack_data(const OperandRecord& ops, DataSize size, uint8_t* out) {
  uint32_t n = 0;
  const int width = static_cast<int>(size);
  for (int i = 0; i < ops.expression_count; ++i) {
    const uint32_t v = static_cast<uint32_t>(ops.expressions[i]);
    for (int b = 0; b < width; ++b) out[n++] = static_cast<uint8_t>(v >> (8 * b));
  }
  return n;
}

}  // namespace vorn
