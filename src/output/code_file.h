// The code file: address-tagged records of every stored text word and data
// byte, then one line per global label and constant.
//
// The file is a list of independent units: the records of each block, in
// file order, then the line of each symbol. Units can be formatted apart
// (by several threads) and written one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/outbuf.h"
#include "output/code_store.h"
#include "symbols/symtab.h"

namespace vorn {

class CodeFileUnits {
 public:
  CodeFileUnits(const CodeStore& code, const SymbolTable& symbols);

  size_t size() const { return blocks_.size() + symbols_.nodes().size(); }
  // How much text a unit gives, roughly: a block up to sixteen records of
  // 63 characters, a symbol a line of about 25, so a block weighs as much
  // as 40 symbols.
  static constexpr size_t kBlockWeight = 40;
  size_t weight(size_t unit) const { return unit < blocks_.size() ? kBlockWeight : 1; }
  size_t total_weight() const { return blocks_.size() * kBlockWeight + symbols_.nodes().size(); }
  // Writes units [from, to) to `out`.
  void format(size_t from, size_t to, OutBuf& out) const;

 private:
  struct Unit {
    const CodeBlock* block;
    char kind;  // 'T' or 'D'
  };
  std::vector<Unit> blocks_;
  const SymbolTable& symbols_;
};

// One record line: "T-" or "D-", the address in eight hexadecimal digits,
// a blank, the count in two decimal digits, a blank, and a blank and two
// digits per byte.
void put_record(OutBuf& out, char kind, const uint8_t* bytes, int count, uint32_t address);

// The line of a global label ("T" or "D") or constant ("C"); nothing for
// other symbols.
void put_symbol_line(OutBuf& out, const SymbolTable& symbols, const Symbol& s);

}  // namespace vorn
