// What the second pass tells a collector of debug information beside its
// statements: every symbol where it is defined. (The statements themselves,
// with their code effects and origins, reach it as a StatementSink.)
#pragma once

#include <cstdint>
#include <string_view>

#include "output/code_sink.h"

namespace vorn {

struct Origin;

enum class SymbolKind : uint8_t { label = 0, local_label = 1, constant = 2, variable = 3 };

class SymbolObserver {
 public:
  virtual ~SymbolObserver() = default;
  // A symbol defined by the line of `at`: a label (its section and
  // address; a local label by its generated name), a constant (its
  // value) or a variable (the value this line assigns it; told at every
  // .assign).
  virtual void symbol(SymbolKind kind, std::string_view name, Section section, int64_t value, const Origin& at) = 0;
};

}  // namespace vorn
