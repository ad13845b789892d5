#include "output/codeblocks.h"

#include <cstring>
#include <iterator>
#include <new>

#include "diag/diagnostics.h"

namespace vorn {

void CodeStore::start_pass2() {
  blocks_.clear();
  tbtrp = tbtcp = dbtrp = dbtcp = nullptr;
  tbtrp = tbtcp = add_codeblk();
  dbtrp = dbtcp = add_codeblk();
  for (int section = 0; section < 2; ++section) {
    order_[section].clear();
    codeblk* root = section == 0 ? tbtrp : dbtrp;
    if (root) last_[section] = order_[section].emplace(root->start, root);
  }
}

codeblk* CodeStore::add_codeblk() {
  if (blocks_.size() >= max_blocks) {
    if (diag) diag->p_error(102, "new code block structure", 255);
    return nullptr;
  }
  try {
    blocks_.emplace_back();
  } catch (const std::bad_alloc&) {
    if (diag) diag->p_error(102, "new code block structure", 255);
    return nullptr;
  }
  return &blocks_.back();
}

// The walk down from the root goes higher past every node whose start is
// less than the block's and lower otherwise, and attaches the block at the
// first missing link. That link belongs to one of the block's neighbours in
// tree order: the right link of the last node with a smaller start, or else
// the left link of the first node with a start not smaller.
void CodeStore::link_codeblk(codeblk* block, int section) {
  codeblk*& root = section == 0 ? tbtrp : dbtrp;
  if (root) {
    Order& order = order_[section];
    Order::iterator after = order.lower_bound(block->start);
    codeblk* pred = after == order.begin() ? nullptr : std::prev(after)->second;
    if (pred && !pred->higher) {
      pred->higher = block;
    } else {
      after->second->lower = block;
    }
    last_[section] = order.emplace_hint(after, block->start, block);
  }
  (section == 0 ? tbtcp : dbtcp) = block;
}

void CodeStore::org(int section, uint32_t start) {
  codeblk* cur = section == 0 ? tbtcp : dbtcp;
  if (cur && cur->count == 0) {
    cur->start = start;
    // An empty current block is the section's last linked node, still a
    // leaf: later blocks reach it only with starts between its neighbours'.
    Order& order = order_[section];
    if (!order.empty() && last_[section]->second == cur) {
      Order::iterator after = order.erase(last_[section]);
      uint32_t key = start;
      if (after != order.begin() && key < std::prev(after)->first) key = std::prev(after)->first;
      if (after != order.end() && key > after->first) key = after->first;
      last_[section] = order.emplace_hint(after, key, cur);
    }
    return;
  }
  codeblk* block = add_codeblk();
  if (!block) return;  // the current block stays in use
  block->start = start;
  link_codeblk(block, section);
}

void CodeStore::set_adrofs(int section, int32_t value) {
  codeblk* cur = section == 0 ? tbtcp : dbtcp;
  if (cur) cur->adrofs = value;
}

codeblk* CodeStore::continuation(codeblk* full) {
  codeblk* block = add_codeblk();
  if (!block) return nullptr;
  block->start = full->start + kBlockSize;
  block->adrofs = full->adrofs;
  full->next = block;
  return block;
}

void CodeStore::store(codeblk*& cur, const uint8_t* bytes, uint32_t n) {
  if (!cur) return;
  while (n > 0) {
    if (cur->count == kBlockSize) {
      codeblk* next = continuation(cur);
      if (!next) return;  // the rest of the line is dropped (102 reported)
      cur = next;
    }
    uint32_t room = static_cast<uint32_t>(kBlockSize - cur->count);
    uint32_t k = n < room ? n : room;
    if (bytes) {
      std::memcpy(cur->buf + cur->count, bytes, k);
      bytes += k;
    } else {
      std::memset(cur->buf + cur->count, 0, k);
    }
    cur->count += static_cast<int32_t>(k);
    n -= k;
  }
}

void CodeStore::storetext(uint32_t word) {
  uint8_t b[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                  static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
  store(tbtcp, b, 4);
}

void CodeStore::storedata(const uint8_t* bytes, uint32_t n) { store(dbtcp, bytes, n); }

}  // namespace vorn
