#include "symbols/symtab.h"

#include <cstring>

namespace vorn {

uint32_t SymbolTable::hash(std::string_view s) const {
  // FNV-1a: short names, good spread for generated sequences like L0001.
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

symnode* SymbolTable::findsymbol(std::string_view name) {
  if (index_.empty()) return nullptr;
  size_t mask = index_.size() - 1;
  for (size_t i = hash(name) & mask;; i = (i + 1) & mask) {
    uint32_t slot = index_[i];
    if (slot == 0) return nullptr;
    symnode& n = nodes_[slot - 1];
    if (n.name_len == name.size() &&
        std::memcmp(names_.data() + n.name_off, name.data(), name.size()) == 0)
      return &n;
  }
}

void SymbolTable::grow() {
  size_t size = index_.empty() ? 1024 : index_.size() * 2;
  index_.assign(size, 0);
  size_t mask = size - 1;
  for (uint32_t k = 0; k < nodes_.size(); ++k) {
    size_t i = hash(name(nodes_[k])) & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = k + 1;
  }
}

symnode* SymbolTable::alloc_symbol(std::string_view name) {
  if (name.size() > kNameMax) name = name.substr(0, kNameMax);
  if ((nodes_.size() + 1) * 2 > index_.size()) grow();
  symnode n;
  n.name_off = static_cast<uint32_t>(names_.size());
  n.name_len = static_cast<uint8_t>(name.size());
  names_.append(name.data(), name.size());
  nodes_.push_back(n);
  size_t mask = index_.size() - 1;
  size_t i = hash(name) & mask;
  while (index_[i] != 0) i = (i + 1) & mask;
  index_[i] = static_cast<uint32_t>(nodes_.size());
  return &nodes_.back();
}

void SymbolTable::clear() {
  nodes_.clear();
  names_.clear();
  index_.clear();
}

void gen_llab(int digit, int32_t number, char* buf) {
  buf[0] = 'L';
  buf[1] = static_cast<char>('0' + digit);
  buf[2] = 'I';
  buf[3] = static_cast<char>('0' + number / 1000);
  buf[4] = static_cast<char>('0' + number / 100 % 10);
  buf[5] = static_cast<char>('0' + number / 10 % 10);
  buf[6] = static_cast<char>('0' + number % 10);
  buf[7] = '\0';
}

}  // namespace vorn
