// The statement observer of a run with debug information: collects what the
// second pass tells it, in the order it is told, and turns it into a
// DebugInfo once the code store is complete.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "debuginfo/debug_info.h"
#include "output/code_store.h"
#include "output/statement_observer.h"
#include "symbols/symtab.h"

namespace vorn {

class DebugCollector final : public StatementObserver {
 public:
  // `code` is the store the second pass fills: each statement belongs to
  // the region that holds the section's next byte when it is told.
  explicit DebugCollector(const CodeStore& code) : code_(code) {}

  void file_read(std::string_view name) override;
  void statement(Section section, uint32_t address, uint32_t size, const SourcePlace& at) override;
  void expansion_begin(ExpansionKind kind, std::string_view name, const SourcePlace& call) override;
  void expansion_end() override;
  void symbol(SymbolKind kind, std::string_view name, Section section, int64_t value, const SourcePlace& at) override;
  void origin(Section section, const SourcePlace& at) override;

  // Everything collected, with the regions of the complete code store;
  // `defines` are the constants given on the command line (the first
  // symbols of the run's table), listed first. Leaves the collector empty.
  DebugInfo finish(const SymbolTable& defines);

 private:
  struct Statement {
    const CodeBlock* region;
    uint32_t address, size, file, line, column;
    int32_t expansion;
    Section memory;
  };
  struct Defined {
    SymbolKind kind;
    Section section;
    std::string name;
    int64_t value;
    uint32_t file, line;
    const CodeBlock* region;
  };
  struct OriginPlace {
    const CodeBlock* region;
    uint32_t file, line;
  };
  uint32_t file_index(std::string_view name);

  const CodeStore& code_;
  std::vector<std::string> files_;
  std::unordered_map<std::string, uint32_t> file_numbers_;
  std::string last_file_;
  uint32_t last_index_ = 0;
  bool any_file_ = false;
  std::vector<Statement> statements_;
  std::vector<DebugInfo::Expansion> expansions_;
  std::vector<int32_t> open_;  // the expansions open now, innermost last
  std::vector<Defined> defined_;
  std::vector<OriginPlace> origins_;
};

}  // namespace vorn
