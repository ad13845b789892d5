#include "symbols/symtab.h"

#include <cstring>

namespace vorn {

uint32_t SymbolTable::hash(std::string_view s) const {
  // Eight bytes at a time, each word mixed in by a multiplication: one
  // multiplication per eight characters rather than one per character, with
  // as good a spread for generated sequences like L0001, L0002.
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15u;
  uint64_t h = kMul ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  uint64_t tail = 0;
  for (size_t k = 0; i + k < s.size(); ++k)
    tail |= static_cast<uint64_t>(static_cast<unsigned char>(s[i + k])) << (8 * k);
  h = (h ^ tail) * kMul;
  // The index takes the low bits: every input bit must reach them (the
  // product alone leaves them to the first characters, which generated
  // names share).
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

size_t SymbolTable::probe(std::string_view name, uint32_t h) const {
  const size_t mask = index_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& slot = index_[i];
    if (slot.node == 0) return i;
    if (slot.hash != h) continue;
    const Symbol& n = nodes_[slot.node - 1];
    if (n.name_len == name.size() && std::memcmp(this->name(n).data(), name.data(), name.size()) == 0)
      return i;
  }
}

const Symbol* SymbolTable::find(std::string_view name) const {
  if (index_.empty()) return nullptr;
  const Slot& slot = index_[probe(name, hash(name))];
  return slot.node == 0 ? nullptr : &nodes_[slot.node - 1];
}

void SymbolTable::grow() {
  std::vector<Slot> old = std::move(index_);
  const size_t size = old.empty() ? 1024 : old.size() * 2;
  index_.assign(size, Slot{});
  const size_t mask = size - 1;
  for (const Slot& slot : old) {
    if (slot.node == 0) continue;
    size_t i = slot.hash & mask;
    while (index_[i].node != 0) i = (i + 1) & mask;
    index_[i] = slot;
  }
}

Symbol* SymbolTable::append(std::string_view name, size_t slot, uint32_t h) {
  Symbol n;
  n.name_len = static_cast<uint8_t>(name.size());
  if (name.size() <= Symbol::kShortName) {
    std::memcpy(n.name_short, name.data(), name.size());
  } else {
    n.name_off = static_cast<uint32_t>(names_.size());
    names_.append(name.data(), name.size());
  }
  nodes_.push_back(n);
  index_[slot] = Slot{static_cast<uint32_t>(nodes_.size()), h};
  return &nodes_.back();
}

Symbol* SymbolTable::add(std::string_view name) {
  if (name.size() > kNameMax) name = name.substr(0, kNameMax);
  if ((nodes_.size() + 1) * 2 > index_.size()) grow();
  const uint32_t h = hash(name);
  const size_t mask = index_.size() - 1;
  size_t i = h & mask;
  while (index_[i].node != 0) i = (i + 1) & mask;
  return append(name, i, h);
}

std::pair<Symbol*, bool> SymbolTable::define(std::string_view name) {
  // A name longer than a symbol's is looked up whole but entered cut.
  if (name.size() > kNameMax) {
    if (Symbol* n = find(name)) return {n, false};
    return {add(name), true};
  }
  if ((nodes_.size() + 1) * 2 > index_.size()) grow();
  const uint32_t h = hash(name);
  const size_t i = probe(name, h);
  if (index_[i].node != 0) return {&nodes_[index_[i].node - 1], false};
  return {append(name, i, h), true};
}

void SymbolTable::clear() {
  nodes_.clear();
  names_.clear();
  index_.clear();
}

namespace {
// "I" and the number of a local label's definition at `out`.
void write_definition_number(int32_t number, char* buf);
}  // namespace

void local_label_name(int digit, int32_t number, char* buf) {
  buf[0] = 'L';
  buf[1] = static_cast<char>('0' + digit);
  write_definition_number(number, buf + 2);
}

void local_label_name_in(int digit, uint32_t expansion, int32_t number, char* buf) {
  buf[0] = 'L';
  buf[1] = static_cast<char>('0' + digit);
  buf[2] = 'M';
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + expansion % 10);
    expansion /= 10;
  } while (expansion != 0);
  char* p = buf + 3;
  while (n > 0) *p++ = digits[--n];
  write_definition_number(number, p);
}

namespace {
void write_definition_number(int32_t number, char* out) {
  out[0] = 'I';
  if (number < 10000) {
    // Four positions, each the truncated quotient added to '0' (so -1, the
    // number of a reference before the first definition, gives "000/").
    out[1] = static_cast<char>('0' + number / 1000);
    out[2] = static_cast<char>('0' + number / 100 % 10);
    out[3] = static_cast<char>('0' + number / 10 % 10);
    out[4] = static_cast<char>('0' + number % 10);
    out[5] = '\0';
    return;
  }
  char digits[10];
  int n = 0;
  for (uint32_t v = static_cast<uint32_t>(number); v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  char* p = out + 1;
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
}
}  // namespace

}  // namespace vorn
