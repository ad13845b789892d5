#include "debuginfo/collector.h"

#include <algorithm>
#include <unordered_map>

namespace vorn {

const char* memory_name(Section s) { return s == Section::text ? "text" : "data"; }

const char* symbol_kind_name(DebugInfo::SymbolKind k) {
  switch (k) {
    case DebugInfo::SymbolKind::label: return "label";
    case DebugInfo::SymbolKind::local_label: return "local";
    case DebugInfo::SymbolKind::constant: return "constant";
    case DebugInfo::SymbolKind::macro: return "macro";
    case DebugInfo::SymbolKind::define: return "define";
  }
  return "label";
}

const char* expansion_kind_name(ExpansionKind k) { return k == ExpansionKind::macro ? "macro" : "repetition"; }

uint32_t DebugCollector::file_index(std::string_view name) {
  // Most calls name the file of the call before.
  if (any_file_ && name == last_file_) return last_index_;
  auto [at, added] = file_numbers_.emplace(std::string(name), static_cast<uint32_t>(files_.size()));
  if (added) files_.emplace_back(name);
  last_file_ = name;
  last_index_ = at->second;
  any_file_ = true;
  return last_index_;
}

void DebugCollector::file_read(std::string_view name) { file_index(name); }

void DebugCollector::statement(Section section, uint32_t address, uint32_t size, const SourcePlace& at) {
  statements_.push_back({code_.region(section), address, size, file_index(at.file), at.line,
                         static_cast<uint32_t>(at.column),
                         open_.empty() ? DebugInfo::kNone : open_.back(), section});
}

void DebugCollector::expansion_begin(ExpansionKind kind, std::string_view name, const SourcePlace& call) {
  DebugInfo::Expansion e;
  e.kind = kind;
  e.name = std::string(name);
  e.file = file_index(call.file);
  e.line = call.line;
  e.parent = open_.empty() ? DebugInfo::kNone : open_.back();
  open_.push_back(static_cast<int32_t>(expansions_.size()));
  expansions_.push_back(std::move(e));
}

void DebugCollector::expansion_end() {
  if (!open_.empty()) open_.pop_back();
}

void DebugCollector::symbol(SymbolKind kind, std::string_view name, Section section, int64_t value,
                            const SourcePlace& at) {
  const bool label = kind == SymbolKind::label || kind == SymbolKind::local_label;
  defined_.push_back({kind, section, std::string(name), value, file_index(at.file), at.line,
                      label ? code_.region(section) : nullptr});
}

void DebugCollector::origin(Section section, const SourcePlace& at) {
  origins_.push_back({code_.region(section), file_index(at.file), at.line});
}

namespace {

DebugInfo::SymbolKind info_kind(SymbolKind k) {
  switch (k) {
    case SymbolKind::label: return DebugInfo::SymbolKind::label;
    case SymbolKind::local_label: return DebugInfo::SymbolKind::local_label;
    case SymbolKind::constant: return DebugInfo::SymbolKind::constant;
    case SymbolKind::macro: return DebugInfo::SymbolKind::macro;
  }
  return DebugInfo::SymbolKind::label;
}

// A stable counting sort of `order` (indexes into the lines) by key(i) < buckets.
template <class Key>
void counting_sort(std::vector<uint32_t>& order, size_t buckets, Key key) {
  std::vector<uint32_t> count(buckets + 1, 0);
  for (uint32_t i : order) ++count[key(i) + 1];
  for (size_t b = 1; b <= buckets; ++b) count[b] += count[b - 1];
  std::vector<uint32_t> sorted(order.size());
  for (uint32_t i : order) sorted[count[key(i)]++] = i;
  order.swap(sorted);
}

}  // namespace

DebugInfo DebugCollector::finish(const SymbolTable& defines) {
  DebugInfo info;
  for (std::string& f : files_) info.files.push_back({std::move(f), {}});

  // The regions in code-file order, each with its first block's offset and
  // the origin that placed it last.
  std::unordered_map<const CodeBlock*, uint32_t> region_of;
  for (Section s : {Section::text, Section::data}) {
    const uint32_t unit = s == Section::text ? 4 : 1;
    code_.for_each_region(s, [&](const CodeBlock& head) {
      uint64_t bytes = 0;
      for (const CodeBlock* b = &head; b; b = b->next) bytes += static_cast<uint64_t>(b->count);
      DebugInfo::Region r;
      r.memory = s;
      r.start = head.start / unit;
      r.end = r.start + static_cast<uint32_t>(bytes / unit);
      r.offset = head.address_offset;
      region_of.emplace(&head, static_cast<uint32_t>(info.regions.size()));
      info.regions.push_back(r);
    });
  }
  for (const OriginPlace& o : origins_) {
    auto at = region_of.find(o.region);
    if (at == region_of.end()) continue;
    info.regions[at->second].file = static_cast<int32_t>(o.file);
    info.regions[at->second].line = o.line;
  }
  info.expansions = std::move(expansions_);

  // Lines sorted by memory, address and the region's place in the code
  // file (regions may overlap): by region first, then stably by address.
  std::vector<uint32_t> region_index(statements_.size());
  for (size_t i = 0; i < statements_.size(); ++i) {
    auto at = region_of.find(statements_[i].region);
    region_index[i] = at == region_of.end() ? 0 : at->second;
  }
  std::vector<uint32_t> order(statements_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  counting_sort(order, info.regions.size(), [&](uint32_t i) { return region_index[i]; });
  counting_sort(order, 2 * 65536, [&](uint32_t i) {
    const Statement& s = statements_[i];
    return (s.memory == Section::data ? 65536u : 0u) + (s.address & 0xFFFF);
  });
  info.lines.reserve(order.size());
  for (uint32_t i : order) {
    const Statement& s = statements_[i];
    info.lines.push_back({s.memory, s.address, s.size, s.file, s.line, s.column, s.expansion, region_index[i]});
  }
  std::vector<Statement>().swap(statements_);

  // The symbols: the -D names, then the others in the order of their
  // definitions.
  for (const Symbol& s : defines.nodes()) {
    DebugInfo::Symbol d;
    d.name = std::string(defines.name(s));
    d.written = d.name;
    d.kind = DebugInfo::SymbolKind::define;
    d.value = static_cast<int32_t>(s.value);
    d.exported = true;
    info.symbols.push_back(std::move(d));
  }
  const size_t first_defined = info.symbols.size();
  for (Defined& s : defined_) {
    DebugInfo::Symbol d;
    d.kind = info_kind(s.kind);
    d.written = d.kind == DebugInfo::SymbolKind::local_label ? s.name.substr(1, 1) : s.name;
    d.name = std::move(s.name);
    d.file = static_cast<int32_t>(s.file);
    d.line = s.line;
    switch (d.kind) {
      case DebugInfo::SymbolKind::label:
      case DebugInfo::SymbolKind::local_label:
        d.memory = s.section;
        d.value = s.value;
        d.exported = d.kind == DebugInfo::SymbolKind::label;
        break;
      case DebugInfo::SymbolKind::constant:
        d.value = s.value;
        d.exported = true;
        break;
      default:
        break;
    }
    info.symbols.push_back(std::move(d));
  }
  // Label sizes: a global label runs to the next global label above it in
  // its region, a local label to the next label of either kind; the last
  // to the region's end.
  std::vector<std::vector<uint32_t>> labels_of(info.regions.size());
  for (size_t i = 0; i < defined_.size(); ++i) {
    if (!defined_[i].region) continue;
    auto at = region_of.find(defined_[i].region);
    if (at != region_of.end()) labels_of[at->second].push_back(static_cast<uint32_t>(first_defined + i));
  }
  for (size_t r = 0; r < labels_of.size(); ++r) {
    std::vector<uint32_t>& ids = labels_of[r];
    std::stable_sort(ids.begin(), ids.end(),
                     [&](uint32_t a, uint32_t b) { return *info.symbols[a].value < *info.symbols[b].value; });
    const DebugInfo::Region& region = info.regions[r];
    int64_t next_global = region.end, next_any = region.end;
    // From the top down, a group of labels of one address at a time.
    for (size_t k = ids.size(); k > 0;) {
      const int64_t a = *info.symbols[ids[k - 1]].value;
      size_t first = k - 1;
      while (first > 0 && *info.symbols[ids[first - 1]].value == a) --first;
      bool any_global = false;
      for (size_t j = first; j < k; ++j) {
        DebugInfo::Symbol& s = info.symbols[ids[j]];
        const bool global = s.kind == DebugInfo::SymbolKind::label;
        any_global = any_global || global;
        const int64_t to = global ? next_global : next_any;
        if (a >= region.start && a <= region.end && to >= a) s.size = static_cast<uint32_t>(to - a);
      }
      next_any = a;
      if (any_global) next_global = a;
      k = first;
    }
  }
  std::vector<Defined>().swap(defined_);
  return info;
}

}  // namespace vorn
