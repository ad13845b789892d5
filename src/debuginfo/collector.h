// Collecting debug information in the second pass.
//
// A DebugRecord is the statement observer of one stretch of the pass (the
// whole pass in one thread, or one part on a worker): it keeps what it is
// told with numbers of its own for files, regions and expansions. The
// DebugCollector appends the records in source order, each with the code
// store's regions its region numbers stand for, and turns everything into
// a DebugInfo once the code store is complete.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "debuginfo/debug_info.h"
#include "output/code_store.h"
#include "expand/macros.h"
#include "expand/origin.h"
#include "output/statement.h"
#include "output/symbol_observer.h"
#include "symbols/symtab.h"

namespace vorn {

class DebugRecord final : public StatementSink, public SymbolObserver {
 public:
  // Region numbers: 0 and 1 the text and data regions open when the record
  // starts, 2 + k the region the record's k-th origin opened.
  static constexpr uint32_t kFirstOrigin = 2;

  // StatementSink: a statement that places words or bytes becomes a line
  // entry, an origin opens the next region number; the expansions its
  // origin names are noted.
  void statement(const Statement& s) override;
  // SymbolObserver.
  void symbol(SymbolKind kind, std::string_view name, Section section, int64_t value, const Origin& at) override;

  // Keeps the region heads of `store` (the store the pass fills directly,
  // its statements' code performed before this record is told of them) by
  // region number, as the pass goes: for a record of a whole pass in one
  // thread. Call after the store's start().
  void watch(const CodeStore& store) {
    store_ = &store;
    regions_ = {store.region(Section::text), store.region(Section::data)};
  }
  const std::vector<const CodeBlock*>& watched_regions() const { return regions_; }
  void clear() { *this = DebugRecord{}; }

 private:
  friend class DebugCollector;
  struct Defined {
    SymbolKind kind;
    Section section;
    uint32_t file, line;
    uint32_t region;
    int64_t value;
    std::string name;
  };
  struct OriginPlace {
    uint32_t file, line;
  };
  uint32_t file_index(std::string_view name);
  // Where the line of `at` is written: a line an expansion produced, in
  // the file that holds the body.
  std::pair<uint32_t, uint32_t> place(const Origin& at);
  // The expansion (an index into expansions_) the line of `at` lies in,
  // noting the ones not seen yet; kNone outside every expansion.
  int32_t expansion_of(const Origin& at);

  std::vector<std::string> files_;
  uint32_t last_index_ = 0;  // the file of the call before
  std::vector<DebugInfo::Line> lines_[2];  // per memory, in the order told
  std::vector<DebugInfo::Expansion> expansions_;
  std::vector<DebugInfo::Inclusion> inclusions_;
  // The expansions the last line lay in, outermost first: the level's
  // serial and the expansion's index.
  std::vector<std::pair<uint32_t, int32_t>> open_;
  std::vector<const OriginLevel*> chain_;  // scratch
  std::vector<Defined> defined_;
  std::vector<OriginPlace> origins_;
  uint32_t region_[2] = {0, 1};  // the region number of each section now
  const CodeStore* store_ = nullptr;
  std::vector<const CodeBlock*> regions_;
};

class DebugCollector {
 public:
  // Appends `record`, whose region numbers stand for `regions` (the
  // store's region heads, by region number), and empties it.
  void append(DebugRecord& record, const std::vector<const CodeBlock*>& regions);

  // The main source, first in the file list even when it holds no line;
  // an include, listed even when it holds none.
  void main_source(const std::string& name) { file_index(name); }
  void included(const std::string& name) { file_index(name); }
  // Everything collected, with the regions of the complete store `code`;
  // `defines` are the constants given on the command line, listed first,
  // the macros of `macros` last (by where they are defined). The line
  // table is sorted with up to `threads` helper threads, while the
  // symbols are made on a thread of their own; `lines_ready`, when given,
  // is called on this thread once everything but the symbols is final,
  // while they are still being made (it must leave `symbols` alone).
  // Leaves the collector empty.
  DebugInfo finish(const CodeStore& code, const SymbolTable& defines, const MacroTable& macros, int threads = 0,
                   const std::function<void(DebugInfo&)>& lines_ready = {});

  // A stretch of one record's line entries (chunks_[m][chunk], from `from`
  // to `to`) in one region, in the order told: a region's statements place
  // their words or bytes one after the other.
  struct Run {
    uint32_t chunk, from, to;
    uint32_t region;  // a number of regions_seen_; in finish(), the region's index
  };

 private:
  struct Defined {
    SymbolKind kind;
    Section section;
    uint32_t file, line;
    const CodeBlock* region;
    int64_t value;
    std::string name;
  };
  uint32_t file_index(const std::string& name);
  uint32_t region_number(const CodeBlock* head);

  std::vector<std::string> files_;
  std::unordered_map<std::string, uint32_t> file_numbers_;
  std::vector<const CodeBlock*> regions_seen_;
  std::unordered_map<const CodeBlock*, uint32_t> region_numbers_;
  // Per memory, the line entries of each record appended (region: a
  // number of regions_seen_).
  std::vector<std::vector<DebugInfo::Line>> chunks_[2];
  std::vector<Run> runs_[2];
  // Whether a run's addresses do not always go up (a region that wrapped
  // past the end of its memory).
  bool unordered_[2] = {false, false};
  std::vector<DebugInfo::Expansion> expansions_;
  std::vector<DebugInfo::Inclusion> inclusions_;
  std::vector<Defined> defined_;
  std::vector<std::pair<const CodeBlock*, DebugRecord::OriginPlace>> origins_;  // file: of files_
};

}  // namespace vorn
