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
  CodeSink* code = setup_.pass == 2 ? setup_.code : nullptr;
  if (loc_.section == Section::text) {
    // A new region: its end is counted afresh.
    loc_.text_wrapped = false;
    loc_.text_overflow_reported = false;
    loc_.text_address = v;
    result_.list_address = v;
    if (code && !code->origin(Section::text, v * 4)) out_of_memory();
  } else {
    loc_.data_overflow_reported = false;
    loc_.data_address = v;
    result_.list_address = v;
    if (code && !code->origin(Section::data, v)) out_of_memory();
  }
  if (code && setup_.observer) setup_.observer->origin(loc_.section, place(keyword_column_));
}

void LineAssembler::address_offset_directive() {
  if (!loc_.origin_seen) {
    error(msg_adrofs_without_org);
  } else if (setup_.pass == 2 && setup_.code) {
    setup_.code->address_offset(loc_.section, operands_.expr(0));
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
  if (setup_.observer && operands_.text_count != 0) {
    setup_.observer->symbol(SymbolKind::constant, operands_.first_text, Section::text,
                            static_cast<int32_t>(operands_.expr(1)), place(keyword_column_));
  }
  if (setup_.pass != 1 || !setup_.definitions) return;
  if (operands_.text_count == 0) {
    error(msg_no_constant_name);
    return;
  }
  auto [s, created] = setup_.definitions->define(operands_.first_text);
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
std::unique_ptr<SourceReader> LineAssembler::open_include(const std::string& name, std::string& opened,
                                                          bool& refused) {
  std::vector<std::string> candidates = {name};
  if (!name.empty() && name[0] != '/') {
    const std::string& including = sources_.back().name;
    const size_t slash = including.rfind('/');
    if (slash != std::string::npos) candidates.push_back(including.substr(0, slash + 1) + name);
    if (setup_.include_dirs) {
      for (const std::string& dir : *setup_.include_dirs) {
        candidates.push_back(dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name);
      }
    }
  }
  refused = false;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string& path = candidates[i];
    if (i > 0 && path == candidates[0]) continue;
    if (setup_.outputs) {
      // Reading the log or the code file while it is written would never
      // end, or read what this run is about to replace.
      for (const std::string& out : *setup_.outputs) {
        if (path == out || fs_.same_file(path, out)) {
          refused = true;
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
  size_t files = 0;
  for (const Frame& f : sources_) files += f.kind == Frame::Kind::file;
  if (files > static_cast<size_t>(kMaxIncludeDepth)) {
    error(msg_include_depth, name.c_str());
    return;
  }
  std::string opened;
  bool refused = false;
  std::unique_ptr<SourceReader> reader = open_include(name, opened, refused);
  if (refused) {
    error(msg_overwrite, name.c_str());
    return;
  }
  if (!reader) {
    error(msg_source_open, name.c_str());
    return;
  }
  // A file already open in the chain would include itself for ever.
  for (const Frame& f : sources_) {
    if (f.kind != Frame::Kind::file) continue;
    if (f.name == opened || fs_.same_file(f.name, opened)) {
      std::string chain;
      for (const Frame& g : sources_)
        if (g.kind == Frame::Kind::file) chain.append(g.name).append(" -> ");
      chain.append(opened);
      error(msg_include_cycle, std::string_view(chain));
      return;
    }
  }
  if (setup_.pass == 1 && setup_.products) setup_.products->included.push_back(opened);
  Frame f;
  f.reader = std::move(reader);
  f.name = opened;
  f.line_before = loc_.line;
  push_frame(std::move(f));
  loc_.line = 0;
  if (setup_.observer) setup_.observer->file_read(opened);
}

}  // namespace vorn
