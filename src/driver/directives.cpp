// The directives that steer the assembly: origins, address offsets,
// alignment, constants, the instruction set and include files.
#include <strings.h>

#include <cstring>

#include "diag/messages.h"
#include "driver/line_assembler.h"

namespace vorn {

void LineAssembler::origin_directive() {
  loc_.origin_seen = true;
  const uint32_t v = static_cast<uint32_t>(operands_.expr(0)) & 0xFFFF;
  effect_.kind = CodeEffect::Kind::origin;
  effect_.section = loc_.section;
  if (loc_.section == Section::text) {
    // A new region: its end is counted afresh.
    loc_.text_wrapped = false;
    loc_.text_overflow_reported = false;
    loc_.text_address = v;
    result_.list_address = v;
    effect_.value = v * 4;
  } else {
    loc_.data_overflow_reported = false;
    loc_.data_address = v;
    result_.list_address = v;
    effect_.value = v;
  }
}

void LineAssembler::address_offset_directive() {
  if (!loc_.origin_seen) {
    error(msg_adrofs_without_org);
  } else {
    effect_.kind = CodeEffect::Kind::address_offset;
    effect_.section = loc_.section;
    effect_.offset = operands_.expr(0);
  }
}

void LineAssembler::align_directive() {
  const int32_t n = operands_.expr(0);
  // The data memory has 16-bit addresses: larger alignments make no sense
  // and must not turn into huge fills.
  if (n < 0 || n > 16) {
    error(msg_p2align_range);
    return;
  }
  if (loc_.section != Section::data) return;
  const uint32_t m = 1u << n;
  const uint32_t a = loc_.data_address;
  result_.data_count = ((a + m - 1) & ~(m - 1)) - a;  // zeros
}

void LineAssembler::constant_directive() {
  if (symbol_places_ && operands_.text_count != 0) {
    symbol_places_->symbol(SymbolKind::constant, operands_.first_text, Section::text,
                           static_cast<int32_t>(operands_.expr(1)), line_.origin);
  }
  if (!definitions_) return;  // defined in the first pass
  if (operands_.text_count == 0) {
    error(msg_no_constant_name);
    return;
  }
  auto [s, created] = definitions_->define(operands_.first_text);
  if (!created) {
    error(msg_redefinition, operands_.first_text);
    return;
  }
  s->kind = kConstant;
  s->section = 0;
  s->value = static_cast<uint32_t>(operands_.expr(1));
}

void LineAssembler::isa_directive() {
  if (operands_.format == fmt_string) {
    // A string names the set: "base" or "dsp", letter case ignored.
    if (strcasecmp(operands_.text, "base") == 0) {
      select_isa(InstructionSet::base);
    } else if (strcasecmp(operands_.text, "dsp") == 0) {
      select_isa(InstructionSet::dsp);
    } else {
      error(msg_addressing_mode, operands_.text);
    }
    return;
  }
  select_isa((operands_.reg(0) & 1) != 0 ? InstructionSet::dsp : InstructionSet::base);
}

// An include is opened as written; a relative name that does not open is
// then looked for in the folder of the including file and in each include
// folder, in order. `opened` is the path that opened.
std::vector<std::string> LineAssembler::include_candidates(const std::string& name) const {
  std::vector<std::string> candidates = {name};
  if (!name.empty() && name[0] != '/') {
    // The folder of the file the line was read from (none for a line an
    // expansion produced: its text stands in no folder).
    const std::string_view including = line_.origin.expanded ? std::string_view() : line_.origin.file;
    const size_t slash = including.rfind('/');
    if (slash != std::string_view::npos) candidates.push_back(std::string(including.substr(0, slash + 1)) + name);
    if (run_.include_dirs) {
      for (const std::string& dir : *run_.include_dirs) {
        candidates.push_back(dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name);
      }
    }
  }
  return candidates;
}

std::unique_ptr<SourceReader> LineAssembler::open_include(const std::string& name, std::string& opened,
                                                          bool& refused) {
  const std::vector<std::string> candidates = include_candidates(name);
  refused = false;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string& path = candidates[i];
    if (i > 0 && path == candidates[0]) continue;
    if (run_.outputs) {
      // Reading the log or the code file while it is written would never
      // end, or read what this run is about to replace.
      for (const std::string& out : *run_.outputs) {
        if (path == out || fs_.same_file(path, out)) {
          refused = true;
          opened = path;
          return nullptr;
        }
      }
    }
    if (auto stream = fs_.open_read(path)) {
      auto reader = std::make_unique<SourceReader>(std::move(stream), path);
      if (!reader->prime()) continue;
      opened = path;
      return reader;
    }
  }
  return nullptr;
}

void LineAssembler::include_directive() {
  const std::string name = operands_.text;
  if (!input_.include_allowed(name)) return;
  std::string opened;
  bool refused = false;
  std::unique_ptr<SourceReader> reader = open_include(name, opened, refused);
  if (refused) {
    error(msg_overwrite, name.c_str());
    // An input all the same: the run writes nothing over it.
    input_.note_input(opened);
    return;
  }
  if (!reader) {
    if (run_.explain) {
      // The report names the paths tried; the lines that use what the
      // file would have defined point back at it.
      for (const std::string& path : include_candidates(name))
        if (include_tried_.empty() || path != include_tried_.front()) include_tried_.push_back(path);
    }
    error(msg_source_open, name.c_str());
    if (run_.explain) {
      include_tried_.clear();
      missing_includes_.push_back({name, std::string(input_.origin().file), input_.origin().line, 0});
    }
    return;
  }
  input_.include(std::move(reader), opened, fs_);
}

}  // namespace vorn
