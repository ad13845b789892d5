#include "debuginfo/collector.h"

#include "io/sha256.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <functional>
#include <future>
#include <system_error>

namespace vorn {

const char* memory_name(Section s) { return s == Section::text ? "text" : "data"; }

std::string code_digest(const CodeFile& file) {
  Sha256 h;
  for (bool text : {true, false})
    for (const CodeRecord& r : file.records)
      if (r.text == text) h.update(r.bytes.data(), r.bytes.size());
  return h.hex_digest();
}

const char* symbol_kind_name(DebugInfo::SymbolKind k) {
  switch (k) {
    case DebugInfo::SymbolKind::label: return "label";
    case DebugInfo::SymbolKind::local_label: return "local";
    case DebugInfo::SymbolKind::constant: return "constant";
    case DebugInfo::SymbolKind::macro: return "macro";
    case DebugInfo::SymbolKind::define: return "define";
    case DebugInfo::SymbolKind::variable: return "variable";
  }
  return "label";
}

const char* expansion_kind_name(ExpansionKind k) { return k == ExpansionKind::macro ? "macro" : "repetition"; }

uint32_t DebugRecord::file_index(std::string_view name) {
  // Most calls name the file of the call before.
  if (!files_.empty() && name == files_[last_index_]) return last_index_;
  uint32_t i = 0;
  while (i < files_.size() && files_[i] != name) ++i;
  if (i == files_.size()) files_.emplace_back(name);
  last_index_ = i;
  return i;
}

std::pair<uint32_t, uint32_t> DebugRecord::place(const Origin& at) {
  if (!at.expanded || !at.level) return {file_index(at.file), at.line};
  return {file_index(at.level->text_file), at.level->text_base + at.body_line};
}

int32_t DebugRecord::expansion_of(const Origin& at) {
  // The expansions around the line, innermost first (includes are no
  // expansions).
  chain_.clear();
  for (const OriginLevel* l = at.level; l; l = l->outer)
    if (l->expansion()) chain_.push_back(l);
  // Those of the line before that are still open stay; the others ended.
  size_t same = 0;
  while (same < open_.size() && same < chain_.size() && open_[same].first == chain_[chain_.size() - 1 - same]->serial)
    ++same;
  open_.resize(same);
  for (size_t k = chain_.size() - same; k-- > 0;) {
    const OriginLevel& l = *chain_[k];
    DebugInfo::Expansion e;
    e.kind = l.kind == OriginLevel::Kind::macro ? ExpansionKind::macro : ExpansionKind::repetition;
    e.name = l.kind == OriginLevel::Kind::macro ? l.name : std::string(l.directive);
    e.file = file_index(l.call_file);
    e.line = l.call_line;
    e.parent = open_.empty() ? DebugInfo::kNone : open_.back().second;
    open_.emplace_back(l.serial, static_cast<int32_t>(expansions_.size()));
    expansions_.push_back(std::move(e));
  }
  return open_.empty() ? DebugInfo::kNone : open_.back().second;
}

namespace {

// The column (from 1) of a statement's keyword (a directive's ".", an
// instruction's mnemonic): the first character after the blanks that
// follow a local label "d:" or the start of the line.
uint32_t keyword_column(std::string_view source) {
  size_t at = source.size() >= 2 && source[0] >= '0' && source[0] <= '9' && source[1] == ':' ? 2 : 0;
  while (at < source.size() && (source[at] == ' ' || source[at] == '\t')) ++at;
  return static_cast<uint32_t>(at + 1);
}

}  // namespace

void DebugRecord::statement(const Statement& s) {
  const CodeEffect& c = s.code;
  if (c.kind == CodeEffect::Kind::none || c.kind == CodeEffect::Kind::address_offset) {
    // Every file read is listed, and every expansion in the order its
    // lines are met.
    if (s.origin->expanded) {
      expansion_of(*s.origin);
    } else {
      file_index(s.origin->file);
    }
    return;
  }
  const int32_t expansion = expansion_of(*s.origin);
  const auto [file, line] = place(*s.origin);
  if (c.kind == CodeEffect::Kind::origin) {
    region_[static_cast<int>(c.section)] = kFirstOrigin + static_cast<uint32_t>(origins_.size());
    origins_.push_back({file, line});
    if (store_) regions_.push_back(store_->region(c.section));
    return;
  }
  // A text word, a block of text words (.space, .incbin), or data bytes.
  const bool text = c.kind == CodeEffect::Kind::text_word || c.kind == CodeEffect::Kind::text_words;
  const Section memory = text ? Section::text : Section::data;
  const int m = static_cast<int>(memory);
  int32_t included = DebugInfo::kNone;
  if (s.included_file) {
    included = static_cast<int32_t>(inclusions_.size());
    inclusions_.push_back({file_index(*s.included_file), s.included_offset});
  }
  lines_[m].push_back({memory, s.listed.address, c.kind == CodeEffect::Kind::text_word ? 1u : c.count, file, line,
                       keyword_column(s.listed.source), expansion, region_[m], included});
}

void DebugRecord::symbol(SymbolKind kind, std::string_view name, Section section, int64_t value, const Origin& at) {
  const auto [file, line] = place(at);
  defined_.push_back({kind, section, file, line, region_[static_cast<int>(section)], value, std::string(name)});
}

uint32_t DebugCollector::file_index(const std::string& name) {
  auto [at, added] = file_numbers_.emplace(name, static_cast<uint32_t>(files_.size()));
  if (added) files_.push_back(name);
  return at->second;
}

uint32_t DebugCollector::region_number(const CodeBlock* head) {
  auto [at, added] = region_numbers_.emplace(head, static_cast<uint32_t>(regions_seen_.size()));
  if (added) regions_seen_.push_back(head);
  return at->second;
}

void DebugCollector::append(DebugRecord& record, const std::vector<const CodeBlock*>& regions) {
  std::vector<uint32_t> file(record.files_.size()), region(regions.size());
  for (size_t i = 0; i < file.size(); ++i) file[i] = file_index(record.files_[i]);
  for (size_t i = 0; i < region.size(); ++i) region[i] = region_number(regions[i]);
  const int32_t first_expansion = static_cast<int32_t>(expansions_.size());
  for (DebugInfo::Expansion& e : record.expansions_) {
    e.file = file[e.file];
    if (e.parent != DebugInfo::kNone) e.parent += first_expansion;
    expansions_.push_back(std::move(e));
  }
  const int32_t first_inclusion = static_cast<int32_t>(inclusions_.size());
  for (DebugInfo::Inclusion& i : record.inclusions_) inclusions_.push_back({file[i.file], i.offset});
  for (int m = 0; m < 2; ++m) {
    std::vector<DebugInfo::Line>& lines = record.lines_[m];
    if (lines.empty()) continue;
    const uint32_t chunk = static_cast<uint32_t>(chunks_[m].size());
    std::vector<Run>& runs = runs_[m];
    for (uint32_t i = 0; i < lines.size(); ++i) {
      DebugInfo::Line& l = lines[i];
      l.file = file[l.file];
      l.region = region[l.region];
      if (l.expansion != DebugInfo::kNone) l.expansion += first_expansion;
      if (l.included != DebugInfo::kNone) l.included += first_inclusion;
      if (i == 0 || l.region != runs.back().region) {
        runs.push_back({chunk, i, i, l.region});
      } else if (l.address <= lines[i - 1].address) {
        unordered_[m] = true;
      }
      if (l.address > 0xFFFF) unordered_[m] = true;
      runs.back().to = i + 1;
    }
    chunks_[m].push_back(std::move(record.lines_[m]));
  }
  for (DebugRecord::Defined& d : record.defined_) {
    defined_.push_back({d.kind, d.section, file[d.file], d.line, regions[d.region], d.value, std::move(d.name)});
  }
  for (size_t k = 0; k < record.origins_.size(); ++k) {
    const DebugRecord::OriginPlace& o = record.origins_[k];
    origins_.push_back({regions[DebugRecord::kFirstOrigin + k], {file[o.file], o.line}});
  }
  record.clear();
}

namespace {

DebugInfo::SymbolKind info_kind(SymbolKind k) {
  switch (k) {
    case SymbolKind::label: return DebugInfo::SymbolKind::label;
    case SymbolKind::local_label: return DebugInfo::SymbolKind::local_label;
    case SymbolKind::constant: return DebugInfo::SymbolKind::constant;
    case SymbolKind::variable: return DebugInfo::SymbolKind::variable;
  }
  return DebugInfo::SymbolKind::label;
}

}  // namespace

namespace {

// Runs work(0) .. work(n - 1) on up to `threads` helper threads and this
// one, each taking the next task not taken yet. The tasks must not throw.
template <class Work>
void run_tasks(size_t n, int threads, Work work) {
  std::atomic<size_t> next{0};
  auto take = [&] {
    for (size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) work(i);
  };
  std::vector<std::thread> helpers;
  try {
    for (int t = 0; t < std::min(threads, 8) && static_cast<size_t>(t) + 1 < n; ++t) helpers.emplace_back(take);
  } catch (...) {
    // Fewer threads: the others take their tasks.
  }
  take();
  for (std::thread& t : helpers) t.join();
}

using Run = DebugCollector::Run;

// Writes the line entries of `runs` (in region order) to `out` sorted by
// address, stably (the earlier region first where addresses are equal),
// each with its run's region; returns how many. `ordered`: every run's
// addresses go up, so that the entries of each slice of the memory are
// found by a binary search in every run and the slices are sorted on
// their own, on several threads.
size_t sort_runs(const std::vector<std::vector<DebugInfo::Line>>& chunks, const std::vector<Run>& runs, bool ordered,
                 int threads, DebugInfo::Line* out) {
  size_t n = 0;
  for (const Run& r : runs) n += r.to - r.from;
  if (n == 0) return 0;
  auto begin = [&](const Run& r) { return chunks[r.chunk].data() + r.from; };
  auto end = [&](const Run& r) { return chunks[r.chunk].data() + r.to; };
  if (!ordered) {
    // A stable counting sort of everything by address.
    std::vector<uint32_t> first(0x10001, 0);
    for (const Run& r : runs)
      for (const DebugInfo::Line* l = begin(r); l != end(r); ++l) ++first[(l->address & 0xFFFF) + 1];
    for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    for (const Run& r : runs) {
      for (const DebugInfo::Line* l = begin(r); l != end(r); ++l) {
        DebugInfo::Line& o = out[first[l->address & 0xFFFF]++];
        o = *l;
        o.region = r.region;
      }
    }
    return n;
  }
  constexpr uint32_t kSlices = 64, kWidth = 0x10000 / kSlices;
  // A small table is sorted here alone.
  constexpr size_t kThreadedFrom = 16384;
  if (n < kThreadedFrom) threads = 0;
  // bound[r * (kSlices + 1) + s]: the first entry of run r at or above
  // slice s; at[s]: where the entries of slice s go.
  std::vector<uint32_t> bound(runs.size() * (kSlices + 1));
  std::vector<size_t> at(kSlices + 1, 0);
  for (size_t r = 0; r < runs.size(); ++r) {
    const DebugInfo::Line* b = begin(runs[r]);
    const DebugInfo::Line* e = end(runs[r]);
    for (uint32_t s = 0; s <= kSlices; ++s) {
      const DebugInfo::Line* p = s == kSlices ? e : std::lower_bound(b, e, s * kWidth, [](const DebugInfo::Line& l, uint32_t a) {
        return l.address < a;
      });
      bound[r * (kSlices + 1) + s] = static_cast<uint32_t>(p - b);
    }
    for (uint32_t s = 0; s < kSlices; ++s)
      at[s + 1] += bound[r * (kSlices + 1) + s + 1] - bound[r * (kSlices + 1) + s];
  }
  for (uint32_t s = 0; s < kSlices; ++s) at[s + 1] += at[s];
  run_tasks(kSlices, threads, [&](size_t s) {
    if (at[s] == at[s + 1]) return;
    const uint32_t low = static_cast<uint32_t>(s) * kWidth;
    std::vector<uint32_t> first(kWidth + 1, 0);
    for (size_t r = 0; r < runs.size(); ++r) {
      const DebugInfo::Line* b = begin(runs[r]);
      for (uint32_t i = bound[r * (kSlices + 1) + s]; i < bound[r * (kSlices + 1) + s + 1]; ++i)
        ++first[b[i].address - low + 1];
    }
    for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    DebugInfo::Line* const to = out + at[s];
    for (size_t r = 0; r < runs.size(); ++r) {
      const DebugInfo::Line* b = begin(runs[r]);
      for (uint32_t i = bound[r * (kSlices + 1) + s]; i < bound[r * (kSlices + 1) + s + 1]; ++i) {
        DebugInfo::Line& o = to[first[b[i].address - low]++];
        o = b[i];
        o.region = runs[r].region;
      }
    }
  });
  return n;
}

}  // namespace

DebugInfo DebugCollector::finish(const CodeStore& code, const SymbolTable& defines, const MacroTable& macros,
                                 int threads, const std::function<void(DebugInfo&)>& lines_ready) {
  // The macros by where they are defined.
  struct MacroPlace {
    uint32_t file, line;
    const Macro* macro;
  };
  std::vector<MacroPlace> macro_places;
  macros.for_each([&](const Macro& m) { macro_places.push_back({file_index(m.file), m.line, &m}); });
  std::sort(macro_places.begin(), macro_places.end(), [](const MacroPlace& a, const MacroPlace& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  DebugInfo info;
  for (std::string& f : files_) info.files.push_back({std::move(f), {}});
  // The code digest, from the store the code file is written from.
  {
    Sha256 h;
    for (Section s : {Section::text, Section::data}) {
      code.for_each_region(s, [&](const CodeBlock& head) {
        for (const CodeBlock* b = &head; b; b = b->next) h.update(b->bytes, static_cast<size_t>(b->count));
      });
    }
    info.code_sha256 = h.hex_digest();
  }

  // The regions in code-file order, each with its first block's offset and
  // the origin that placed it last.
  std::unordered_map<const CodeBlock*, uint32_t> region_of;
  for (Section s : {Section::text, Section::data}) {
    const uint32_t unit = s == Section::text ? 4 : 1;
    code.for_each_region(s, [&](const CodeBlock& head) {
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
  for (const auto& [head, o] : origins_) {
    auto at = region_of.find(head);
    if (at == region_of.end()) continue;
    info.regions[at->second].file = static_cast<int32_t>(o.file);
    info.regions[at->second].line = o.line;
  }
  info.expansions = std::move(expansions_);
  info.inclusions = std::move(inclusions_);

  // Lines sorted by memory, address and the region's place in the code
  // file (regions may overlap). A region's statements come one after the
  // other in ascending addresses: the runs are put in region order, and
  // where they overlap, sorted by address (stably: the earlier region first
  // where addresses are equal).
  std::vector<uint32_t> index_of(regions_seen_.size(), 0);
  for (size_t n = 0; n < regions_seen_.size(); ++n) {
    auto at = region_of.find(regions_seen_[n]);
    if (at != region_of.end()) index_of[n] = at->second;
  }
  // The lines, sorted with the helper threads.
  auto sort_lines = [&] {
    size_t total = 0;
    for (const auto& chunks : chunks_)
      for (const auto& c : chunks) total += c.size();
    info.lines.resize(total);
    size_t base = 0;
    for (int m = 0; m < 2; ++m) {
      std::vector<Run>& runs = runs_[m];
      for (Run& r : runs) r.region = index_of[r.region];
      std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.region < b.region; });
      const size_t n = sort_runs(chunks_[m], runs, !unordered_[m], threads, info.lines.data() + base);
      base += n;
      std::vector<std::vector<DebugInfo::Line>>().swap(chunks_[m]);
      std::vector<Run>().swap(runs);
    }
  };
  // The symbols, on a thread of their own while this one sorts the lines
  // and hands them on.
  auto make_symbols = [&] {
    // The -D names, then the others in the order of their definitions,
    // then the macros.
    info.symbols.reserve(defines.nodes().size() + defined_.size() + macro_places.size());
    for (const Symbol& s : defines.nodes()) {
      DebugInfo::Symbol d;
      d.name = std::string(defines.name(s));
      d.written = d.name;
      d.kind = DebugInfo::SymbolKind::define;
      d.value = static_cast<int32_t>(s.value);
      d.exported = true;
      info.symbols.push_back(std::move(d));
    }
    // The labels of each region (their indexes in the symbols), for their
    // sizes; consecutive labels mostly lie in one region.
    std::vector<std::vector<uint32_t>> labels_of(info.regions.size());
    const CodeBlock* last_region = nullptr;
    std::vector<uint32_t>* last_labels = nullptr;
    // A variable is one symbol, where it is first assigned, with every
    // assignment in the order assembled; its value is the last one.
    std::unordered_map<std::string, size_t> variable_at;
    for (Defined& s : defined_) {
      if (s.kind == SymbolKind::variable) {
        const DebugInfo::Assignment a{s.file, s.line, s.value};
        auto [at, first] = variable_at.emplace(s.name, info.symbols.size());
        if (!first) {
          DebugInfo::Symbol& v = info.symbols[at->second];
          v.value = s.value;
          v.assignments.push_back(a);
          continue;
        }
      }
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
          if (s.region != last_region) {
            last_region = s.region;
            auto at = region_of.find(s.region);
            last_labels = at == region_of.end() ? nullptr : &labels_of[at->second];
          }
          if (last_labels) last_labels->push_back(static_cast<uint32_t>(info.symbols.size()));
          break;
        case DebugInfo::SymbolKind::constant:
          d.value = s.value;
          d.exported = true;
          break;
        case DebugInfo::SymbolKind::variable:
          d.value = s.value;
          d.assignments.push_back({s.file, s.line, s.value});
          break;
        default:
          break;
      }
      info.symbols.push_back(std::move(d));
    }
    // Label sizes: a global label runs to the next global label above it in
    // its region, a local label to the next label of either kind; the last
    // to the region's end.
    for (size_t r = 0; r < labels_of.size(); ++r) {
      std::vector<uint32_t>& ids = labels_of[r];
      // Mostly defined in ascending addresses already.
      auto by_address = [&](uint32_t a, uint32_t b) { return *info.symbols[a].value < *info.symbols[b].value; };
      if (!std::is_sorted(ids.begin(), ids.end(), by_address)) std::stable_sort(ids.begin(), ids.end(), by_address);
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
    for (const MacroPlace& p : macro_places) {
      DebugInfo::Symbol d;
      d.name = p.macro->name;
      d.written = d.name;
      d.kind = DebugInfo::SymbolKind::macro;
      d.file = static_cast<int32_t>(p.file);
      d.line = p.line;
      info.symbols.push_back(std::move(d));
    }
  };
  std::future<void> symbols_done;
  try {
    symbols_done = std::async(std::launch::async, make_symbols);
  } catch (const std::system_error&) {
    make_symbols();
  }
  try {
    sort_lines();
    if (lines_ready) lines_ready(info);
  } catch (...) {
    if (symbols_done.valid()) symbols_done.wait();
    throw;
  }
  if (symbols_done.valid()) symbols_done.get();
  std::vector<Defined>().swap(defined_);
  unordered_[0] = unordered_[1] = false;
  return info;
}

}  // namespace vorn
