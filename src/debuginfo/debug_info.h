// What a run knows about where its words and bytes came from, as the
// debug-info file and the memory map give it: the files read, the regions
// of the code file, the expansions, one line entry per statement that
// placed words or bytes, and the symbols.
//
// Indexes: a line's `file` indexes `files`, its `region` indexes `regions`
// (the regions in the order the code file lists them: text, then data),
// its `expansion` indexes `expansions` (the innermost expansion the line
// lies in; each expansion names the one it lies in as `parent`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

#include "output/code_sink.h"
#include "output/codefile_reader.h"
#include "output/symbol_observer.h"

namespace vorn {

enum class ExpansionKind : uint8_t { macro = 0, repetition = 1 };

// The allocator of a table that is filled at once after it is sized: the
// elements resize() adds are left unwritten (their type is a plain
// aggregate, whose objects the allocation creates), so that the pages are
// first touched where the table is filled, on several threads.
template <class T>
struct Unfilled : std::allocator<T> {
  using value_type = T;
  Unfilled() = default;
  template <class U>
  Unfilled(const Unfilled<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = Unfilled<U>;
  };
  template <class U>
  void construct(U*) noexcept {
    static_assert(std::is_trivially_copyable_v<U> && std::is_aggregate_v<U>);
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

struct DebugInfo {
  static constexpr int32_t kNone = -1;

  struct File {
    std::string path;
    std::string sha256;  // 64 hexadecimal digits; empty when the file could not be read again
  };
  struct Region {
    Section memory = Section::text;
    uint32_t start = 0;   // in the memory's unit (text words, data bytes)
    uint32_t end = 0;     // the first address after it
    int32_t offset = 0;   // added to every code-file byte address of the region
    int32_t file = kNone; // the origin directive that opened it (none: the region every pass starts with)
    uint32_t line = 0;
  };
  struct Expansion {
    ExpansionKind kind = ExpansionKind::macro;
    std::string name;     // the macro, or ".rept" / ".irp"
    uint32_t file = 0;    // where the invocation (or the repetition's directive) is written
    uint32_t line = 0;
    int32_t parent = kNone;
  };
  struct Line {
    Section memory = Section::text;
    uint32_t address = 0;  // in the memory's unit
    uint32_t size = 0;
    uint32_t file = 0;
    uint32_t line = 0;
    uint32_t column = 0;
    int32_t expansion = kNone;
    uint32_t region = 0;
    int32_t included = kNone;  // a block of .incbin: its index in `inclusions`
  };
  // Where the bytes of an .incbin come from: the file read (an index into
  // `files`) and the offset in it of the first byte placed.
  struct Inclusion {
    uint32_t file = 0;
    int64_t offset = 0;
  };
  // One .assign of a variable: where it is written and the value it gives.
  struct Assignment {
    uint32_t file = 0;
    uint32_t line = 0;
    int64_t value = 0;
  };
  enum class SymbolKind : uint8_t { label, local_label, constant, macro, define, variable };
  struct Symbol {
    std::string name;     // a local label: its generated name
    std::string written;  // the name as the source writes it ("1" for the local label 1:)
    SymbolKind kind = SymbolKind::label;
    std::optional<Section> memory;  // labels only
    std::optional<int64_t> value;   // labels: the address; constants: the value; variables: the last one assigned
    std::optional<uint32_t> size;   // labels: the distance to the next label of the region
    int32_t file = kNone;           // none for a -D name
    uint32_t line = 0;
    bool exported = false;          // listed in the code file
    std::vector<Assignment> assignments;  // a variable's, in the order assembled (file, line: the first)
  };

  // The SHA-256 of the code file's contents: its text bytes (four a word)
  // in the order of its records, then its data bytes. A reader tells from
  // it that a debug-info file belongs to a code file.
  std::string code_sha256;
  std::vector<File> files;
  std::vector<Region> regions;
  std::vector<Expansion> expansions;
  std::vector<Line, Unfilled<Line>> lines;  // sorted by memory, address, region
  std::vector<Inclusion> inclusions;
  std::vector<Symbol> symbols;
};

const char* memory_name(Section s);

// The code digest of a code file as its reader gives it (see code_sha256).
std::string code_digest(const CodeFile& file);
const char* symbol_kind_name(DebugInfo::SymbolKind k);
const char* expansion_kind_name(ExpansionKind k);

}  // namespace vorn
