// What the second pass tells a debug-info collector: every statement that
// places words or bytes with the source place that made it, the macro
// expansions and repetitions those places lie in, every symbol where it is
// defined, the origins, and the files read.
//
// The calls come in source order. A part of the second pass assembled on a
// worker thread records them and has them performed in order later, so an
// observer sees the same calls whatever thread assembled what.
#pragma once

#include <cstdint>
#include <string_view>

#include "diag/report.h"
#include "output/code_sink.h"

namespace vorn {

// Places are SourcePlace values: the file's name (as opened), its line
// (from 1) and a column (from 1; 0 when none applies).

enum class ExpansionKind : uint8_t { macro = 0, repetition = 1 };
enum class SymbolKind : uint8_t { label = 0, local_label = 1, constant = 2, macro = 3 };

class StatementObserver {
 public:
  virtual ~StatementObserver() = default;
  // A source file opened by the pass (the main source first).
  virtual void file_read(std::string_view name) = 0;
  // A statement placed `size` words (text) or bytes (data) from `address`,
  // called right after the code sink was given them. For a line an
  // expansion produced, `at` is the body line where it is written.
  virtual void statement(Section section, uint32_t address, uint32_t size, const SourcePlace& at) = 0;
  // An expansion starts: a macro invocation (`name` the macro) or a
  // repetition (`name` the directive, ".rept" or ".irp"); `call` is where
  // the invocation or the repetition's directive is written. Expansions
  // nest; each ends with expansion_end().
  virtual void expansion_begin(ExpansionKind kind, std::string_view name, const SourcePlace& call) = 0;
  virtual void expansion_end() = 0;
  // A symbol defined at `at`: a label (its section and address), a
  // constant (its value) or a macro. A local label comes by its generated
  // name.
  virtual void symbol(SymbolKind kind, std::string_view name, Section section, int64_t value,
                      const SourcePlace& at) = 0;
  // An origin directive of `section` at `at`, right after the code sink
  // was given it.
  virtual void origin(Section section, const SourcePlace& at) = 0;
};

}  // namespace vorn
