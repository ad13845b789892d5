// The symbol table: global labels, numeric local labels (under generated
// names) and constants.
//
// Symbols are kept in creation order (the order of the label listing and of
// the code file's symbol lines) and found through a hash index, so lookups
// cost the same whatever order the names come in. Names are case-sensitive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

enum : uint8_t { kGlobalLabel = 1, kLocalLabel = 2, kConstant = 3 };

struct Symbol {
  static constexpr size_t kShortName = 8;

  uint32_t value = 0;   // label: address (16 bits); constant: full value
  uint32_t name_off = 0;    // a longer name: its place in the table's name store
  char name_short[kShortName] = {};  // a name of up to kShortName characters
  uint8_t name_len = 0;     // at most 81
  uint8_t kind = kGlobalLabel;
  uint8_t section = 0;     // 0 text (word address), 1 data (byte address)
};

class SymbolTable {
 public:
  static constexpr size_t kNameMax = 81;

  // The symbol named `name`, or null.
  // Lookups only read the table: any number of threads may look up at once
  // while nothing is defined.
  const Symbol* find(std::string_view name) const;
  Symbol* find(std::string_view name) {
    return const_cast<Symbol*>(static_cast<const SymbolTable*>(this)->find(name));
  }
  // Creates a node for `name` (cut to 81 characters by the caller's rule),
  // appends it to the creation order and indexes it. The name must not be
  // present yet.
  Symbol* add(std::string_view name);
  // find, then add if the name is new, with one search of
  // the index: the node of that name, and whether it was created.
  std::pair<Symbol*, bool> define(std::string_view name);

  // Short names are kept in the node itself, so that a lookup that finds
  // one reads no other memory than the index slot and the node.
  std::string_view name(const Symbol& n) const {
    return std::string_view(n.name_len <= Symbol::kShortName ? n.name_short : names_.data() + n.name_off,
                            n.name_len);
  }
  // Creation order.
  const std::vector<Symbol>& nodes() const { return nodes_; }
  int32_t symbols() const { return static_cast<int32_t>(nodes_.size()); }
  void clear();

 private:
  // An index slot: node number + 1 (0 = empty) and the hash of the node's
  // name, so that a probe looks at a node only when the hashes agree.
  struct Slot {
    uint32_t node = 0;
    uint32_t hash = 0;
  };
  uint32_t hash(std::string_view s) const;
  void grow();
  // The slot that holds `name` (hash h), or the empty one where it would go.
  size_t probe(std::string_view name, uint32_t h) const;
  Symbol* append(std::string_view name, size_t slot, uint32_t h);
  std::vector<Symbol> nodes_;
  std::string names_;
  std::vector<Slot> index_;
};

// The longest generated name of a local label (one of a macro expansion:
// "L", the digit, "M", the expansion's number and "I" and its own number).
inline constexpr size_t kLocalLabelNameMax = 24;

// Writes the generated name of local label `digit`, definition `number`:
// "L", the digit, "I", then the number in four decimal digits (L1I0000 to
// L1I9999), or in as many as it needs from 10000 on (L1I10000). A reference
// to the definition before the first (number -1) gives "L<d>I000/". buf
// needs room for kLocalLabelNameMax + 1 characters.
void local_label_name(int digit, int32_t number, char* buf);

// The generated name of local label `digit`, definition `number`, of the
// macro expansion numbered `expansion` (its \@): "L", the digit, "M", the
// expansion number, then "I" and the number as above (L1M3I0000).
void local_label_name_in(int digit, uint32_t expansion, int32_t number, char* buf);

}  // namespace vorn
