// The order of code regions under hostile origin sequences: the store's one
// ordered index must give exactly the order of a plain binary tree linked
// by walking down from the root (go higher past a smaller start, else
// lower; attach at the first missing link; an empty current block is
// re-based in place), and sources with many thousands of regions in
// ascending, descending or equal order must assemble quickly and write every
// region in that order.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "run/assembler.h"
#include "hostile_expect.h"
#include "output/code_store.h"

using namespace vorn;

namespace {

// The reference: blocks linked by walking down from the root.
struct RefBlock {
  RefBlock* higher = nullptr;
  RefBlock* lower = nullptr;
  uint32_t start = 0;
  int count = 0;
};

struct RefStore {
  std::deque<RefBlock> blocks;
  RefBlock* root[2] = {};
  RefBlock* cur[2] = {};
  RefStore() {
    for (int s = 0; s < 2; ++s) root[s] = cur[s] = &blocks.emplace_back();
  }
  void org(int s, uint32_t start) {
    if (cur[s]->count == 0) {
      cur[s]->start = start;
      return;
    }
    RefBlock* b = &blocks.emplace_back();
    b->start = start;
    RefBlock* node = root[s];
    for (;;) {
      RefBlock*& link = node->start < b->start ? node->higher : node->lower;
      if (!link) {
        link = b;
        break;
      }
      node = link;
    }
    cur[s] = b;
  }
  // Stores bytes; only whether a block is empty matters for the tree.
  void store(int s, int n) { cur[s]->count += n; }
};

// The regions' starts in file order: the reference's in-order walk.
void in_order(const RefBlock* b, std::vector<uint32_t>& out) {
  if (!b) return;
  in_order(b->lower, out);
  out.push_back(b->start);
  in_order(b->higher, out);
}

::testing::AssertionResult same_order(const CodeStore& store, Section section, const RefStore& ref) {
  std::vector<uint32_t> want, got;
  in_order(ref.root[static_cast<int>(section)], want);
  store.for_each_region(section, [&](const CodeBlock& b) { got.push_back(b.start); });
  if (want == got) return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure() << "regions " << got.size() << " (want " << want.size() << ")";
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i)
    if (want[i] != got[i]) return r << ", first difference at " << i << ": " << got[i] << " != " << want[i];
  return r;
}

uint32_t next_random(uint32_t& x) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

}  // namespace

// Random sequences of origins (few distinct starts, so that equal starts and
// re-based empty blocks are frequent) and stores in both sections.
TEST(HostileCodeBlocks, LinkingBuildsTheTreeOfTheWalkFromTheRoot) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    uint32_t x = seed * 2654435761u;
    CodeStore store;
    store.start();
    RefStore ref;
    const int ops = 20 + static_cast<int>(next_random(x) % 400);
    const uint32_t spread = 1 + next_random(x) % 64;
    for (int i = 0; i < ops; ++i) {
      const uint32_t r = next_random(x);
      const int section = static_cast<int>(r & 1);
      switch ((r >> 1) % 4) {
        case 0:
        case 1: {
          const uint32_t start = (next_random(x) % spread) * 16;
          store.origin(static_cast<Section>(section), start);
          ref.org(section, start);
          break;
        }
        case 2: {
          const int n = 1 + static_cast<int>(next_random(x) % 300);
          std::vector<uint8_t> bytes(static_cast<size_t>(n), 0xAB);
          store.data_bytes(bytes.data(), static_cast<uint32_t>(n));
          ref.store(1, n);
          break;
        }
        default:
          store.text_word(0xC0045);
          ref.store(0, 4);
          break;
      }
    }
    EXPECT_TRUE(same_order(store, Section::text, ref));
    EXPECT_TRUE(same_order(store, Section::data, ref));
  }
}

// An empty block re-based several times keeps its place in the order, and
// later blocks find theirs by its new start.
TEST(HostileCodeBlocks, ReBasedEmptyBlockKeepsItsPlace) {
  CodeStore store;
  store.start();
  RefStore ref;
  const std::vector<std::pair<bool, uint32_t>> steps = {
      {true, 0x400}, {false, 0}, {true, 0xC00}, {true, 0x200}, {false, 0},
      {true, 0x300}, {false, 0}, {true, 0x100}, {false, 0},    {true, 0x1000},
      {true, 0x0},   {false, 0}, {true, 0x200}, {false, 0},
  };
  for (const auto& [is_org, start] : steps) {
    if (is_org) {
      store.origin(Section::text, start);
      ref.org(0, start);
    } else {
      store.text_word(0xC0045);
      ref.store(0, 4);
    }
  }
  EXPECT_TRUE(same_order(store, Section::text, ref));
}

// 100,000 regions opened at one address, and 65,536 in descending and in
// ascending order, one stop word each: quick, and written in tree order
// (equal starts: the later region first; otherwise by address).
TEST(HostileCodeBlocks, ManyRegionsInOrder) {
  struct Case {
    const char* what;
    int regions;
    unsigned (*address)(int);
  };
  const Case cases[] = {
      {"equal", 100000, [](int) { return 0x10u; }},
      {"descending", 65536, [](int i) { return 65535u - static_cast<unsigned>(i); }},
      {"ascending", 65536, [](int i) { return static_cast<unsigned>(i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string source, listing;
    std::vector<unsigned> addresses;
    for (int i = 0; i < c.regions; ++i) {
      const unsigned a = c.address(i);
      source += "        .org " + std::to_string(a) + "\n        stop\n";
      listing += hostile::list_plain('T', a, "        .org " + std::to_string(a)) +
                 hostile::list_text(a, 0xC0045, "        stop");
      addresses.push_back(a);
    }
    // Tree order: ascending address; among equal addresses the later first.
    std::vector<unsigned> order;
    if (std::string(c.what) == "ascending") {
      order = addresses;
    } else {
      order.assign(addresses.rbegin(), addresses.rend());
    }
    std::string cod;
    for (unsigned a : order) {
      std::string r = "T-";
      hostile::put_hex(r, a * 4, 8, true);
      cod += r + " 04  45 00 0C 00\n";
    }
    MemoryFileSystem fs;
    fs.files["r.s"] = source;
    OutBuf console;
    Assembler a(fs, console);
    // Equal starts write over each other (warning 170 each time): silenced.
    const char* argv[] = {"vornasm", "-w", "r.s", nullptr};
    EXPECT_EQ(a.main(3, argv), 0);
    hostile::Outcome o;
    o.source_name = "r.s";
    o.listing = listing;
    o.text_words = c.regions;
    EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), fs.files["r.log"]));
    EXPECT_TRUE(hostile::same_text(cod, fs.files["r.cod"]));
  }
}
