#include "output/code_store.h"

#include <cstring>
#include <iterator>
#include <new>

namespace vorn {

void CodeStore::start() {
  blocks_.clear();
  for (int s = 0; s < 2; ++s) {
    order_[s].clear();
    current_[s] = heads_[s] = new_block();
    if (current_[s]) last_[s] = order_[s].emplace(0u, current_[s]);
  }
}

CodeBlock* CodeStore::new_block() {
  if (blocks_.size() >= max_blocks_) return nullptr;
  try {
    return &blocks_.emplace_back();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool CodeStore::origin(Section section, uint32_t start) {
  const int s = index(section);
  CodeBlock* cur = current_[s];
  Order& order = order_[s];
  if (cur && cur->count == 0) {
    // An empty current block is re-based. It is the section's last opened
    // region, still without neighbours placed after it: it keeps its place,
    // and its key stays between those of its neighbours.
    cur->start = start;
    if (!order.empty() && last_[s]->second == cur) {
      Order::iterator after = order.erase(last_[s]);
      uint32_t key = start;
      if (after != order.begin() && key < std::prev(after)->first) key = std::prev(after)->first;
      if (after != order.end() && key > after->first) key = after->first;
      last_[s] = order.emplace_hint(after, key, cur);
    }
    return true;
  }
  CodeBlock* block = new_block();
  if (!block) return false;  // the current block stays in use
  block->start = start;
  // Before every region whose key is not below the start: a region with an
  // equal start is written after the new one.
  last_[s] = order.emplace_hint(order.lower_bound(start), start, block);
  current_[s] = heads_[s] = block;
  return true;
}

void CodeStore::address_offset(Section section, int32_t offset) {
  if (CodeBlock* cur = current_[index(section)]) cur->address_offset = offset;
}

bool CodeStore::store(CodeBlock*& cur, const uint8_t* bytes, uint32_t n) {
  if (!cur) return true;
  while (n > 0) {
    if (cur->count == CodeBlock::kSize) {
      CodeBlock* next = new_block();
      if (!next) return false;  // the rest of the line is dropped
      next->start = cur->start + CodeBlock::kSize;
      next->address_offset = cur->address_offset;
      cur->next = next;
      cur = next;
    }
    const uint32_t room = static_cast<uint32_t>(CodeBlock::kSize - cur->count);
    const uint32_t k = n < room ? n : room;
    if (bytes) {
      std::memcpy(cur->bytes + cur->count, bytes, k);
      bytes += k;
    } else {
      std::memset(cur->bytes + cur->count, 0, k);
    }
    cur->count += static_cast<int32_t>(k);
    n -= k;
  }
  return true;
}

bool CodeStore::text_word(uint32_t word) {
  const uint8_t b[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                        static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  // Most words fit in the current block.
  if (CodeBlock* cur = current_[0]; cur && cur->count <= CodeBlock::kSize - 4) [[likely]] {
    std::memcpy(cur->bytes + cur->count, b, 4);
    cur->count += 4;
    return true;
  }
  return store(current_[0], b, 4);
}

bool CodeStore::data_bytes(const uint8_t* bytes, uint32_t n) { return store(current_[1], bytes, n); }

}  // namespace vorn
