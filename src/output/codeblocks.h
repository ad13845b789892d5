// Code blocks: where pass 2 keeps the text words and data bytes until the
// code file is written.
//
// Each section has a binary tree of blocks ordered by start address (one
// node per region opened by an origin directive) and, behind each node, a
// chain of continuation blocks for regions longer than 256 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

namespace vorn {

class Diagnostics;

struct codeblk {
  codeblk* higher = nullptr;  // blocks with a greater start
  codeblk* lower = nullptr;   // blocks with a smaller or equal start
  codeblk* next = nullptr;    // continuation after the 256th byte
  int32_t adrofs = 0;         // added to every address written for this block
  uint8_t buf[256];
  uint32_t start = 0;         // byte address of buf[0]
  int32_t count = 0;          // bytes used
};

class CodeStore {
 public:
  static constexpr int kBlockSize = 256;

  codeblk* tbtrp = nullptr;  // text tree root
  codeblk* tbtcp = nullptr;  // current text block
  codeblk* dbtrp = nullptr;  // data tree root
  codeblk* dbtcp = nullptr;  // current data block
  Diagnostics* diag = nullptr;
  // The most blocks a run may hold (64 MiB of code and data): a source that
  // asks for more, say thousands of `.p2align 16` fills, meets the same
  // report and dropped bytes as an allocation that fails, instead of
  // exhausting the machine's memory.
  size_t max_blocks = size_t(1) << 18;

  // Drops every block; creates the first block of each section (start 0).
  void start_pass2();
  // A new, unlinked, empty block; null (after reporting 102) on failure.
  codeblk* add_codeblk();
  // Enters the block into the section's tree (0 text, 1 data) by start
  // address and makes it the section's current block.
  void link_codeblk(codeblk* block, int section);
  // Origin directive: re-bases an empty current block or opens a new one.
  void org(int section, uint32_t start);
  // Address-offset directive for the current block of a section.
  void set_adrofs(int section, int32_t value);

  // Appends the four bytes of `word`, least significant first.
  void storetext(uint32_t word);
  // Appends n bytes (zeros when bytes is null).
  void storedata(const uint8_t* bytes, uint32_t n);

 private:
  void store(codeblk*& cur, const uint8_t* bytes, uint32_t n);
  codeblk* continuation(codeblk* full);
  std::deque<codeblk> blocks_;
  // The tree nodes of each section in tree order, keyed by start address,
  // so that linking finds a new block's place without walking the tree
  // (which degenerates into a list when origins come in order). An empty
  // block re-based by an origin keeps its place in the tree; its key is then
  // kept within its neighbours' keys, which routes every later block as the
  // walk down the tree would.
  using Order = std::multimap<uint32_t, codeblk*>;
  Order order_[2];
  Order::iterator last_[2];  // the section's most recently linked node
};

}  // namespace vorn
