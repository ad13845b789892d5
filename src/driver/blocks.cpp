// The directives that fill a block of words or bytes: .space (a count of
// one value) and .incbin (the bytes of a file).
#include <cinttypes>
#include <cstdio>

#include "diag/messages.h"
#include "driver/line_assembler.h"

namespace vorn {

namespace {

// The most bytes a file's block may need before it is past the end of the
// memory whatever its start: the whole text memory (4 bytes a word) or the
// whole data memory, and one word or byte more.
constexpr int64_t kTextBytesMax = int64_t{0x10000} * 4 + 4;
constexpr int64_t kDataBytesMax = int64_t{0x10000} + 1;

std::string at_offset(const std::string& name, int64_t offset) {
  char buf[40];
  std::snprintf(buf, sizeof buf, " at offset 0x%" PRIX64, static_cast<uint64_t>(offset));
  return name + buf;
}

}  // namespace

// .space COUNT[, VALUE]: COUNT words of VALUE in the text section, COUNT
// bytes of it (cut to a byte) in the data section; VALUE is 0 by default.
void LineAssembler::space_directive() {
  const int32_t count = operands_.expr(0);
  if (count < 0 || count > 0x10000) {
    error(msg_space_count);
    return;
  }
  const int32_t value = operands_.expression_count > 1 ? operands_.expr(1) : 0;
  block_.active = true;
  block_.included = false;
  block_.count = static_cast<uint32_t>(count);
  block_.bytes.clear();
  const bool text = loc_.section == Section::text;
  // The bytes themselves are needed only where they are stored.
  if (final_) {
    if (text) {
      const uint32_t w = static_cast<uint32_t>(value);
      block_.bytes.resize(size_t{block_.count} * 4);
      for (size_t i = 0; i < block_.bytes.size(); i += 4) {
        block_.bytes[i] = static_cast<uint8_t>(w);
        block_.bytes[i + 1] = static_cast<uint8_t>(w >> 8);
        block_.bytes[i + 2] = static_cast<uint8_t>(w >> 16);
        block_.bytes[i + 3] = static_cast<uint8_t>(w >> 24);
      }
    } else {
      block_.bytes.assign(block_.count, static_cast<uint8_t>(value));
    }
  }
  if (text) {
    // A word stored as it is, like a data directive's in the text section.
    if (final_ && block_.count > 0 && static_cast<uint32_t>(value) > 0xFFFFF)
      warning(msg_text_word_width, std::string_view(std::to_string(value)));
    result_.words = block_.count;
    result_.word = static_cast<uint32_t>(value);
    return;
  }
  // Each byte is the value cut to 8 bits, as a .byte stores it.
  if (final_ && block_.count > 0 && (value < -128 || value > 255))
    warning(msg_byte_range, std::string_view(std::to_string(value)));
  result_.data_count = block_.count;
  result_.bytes = block_.bytes.data();
}

// Reads the part of the included binary file `name` that starts at
// `offset` and holds `length` bytes (-1: up to its end, or as much as the
// memory could take), found as an include is. False after the report.
bool LineAssembler::read_binary(const std::string& name, int64_t offset, int64_t length,
                                std::vector<uint8_t>& bytes, std::string& opened) {
  std::unique_ptr<SourceStream> stream;
  bool refused = false;
  std::string refused_path;
  search_include(name, refused, refused_path, [&](const std::string& path) {
    stream = fs_.open_read(path);
    if (!stream) return false;
    opened = path;
    return true;
  });
  if (refused) {
    error(msg_overwrite, name.c_str());
    // An input all the same: the run writes nothing over it.
    input_.note_input(refused_path);
    return false;
  }
  if (!stream) {
    error(msg_incbin_open, name.c_str());
    return false;
  }
  const int64_t most = loc_.section == Section::text ? kTextBytesMax : kDataBytesMax;
  const int64_t want = length >= 0 ? offset + length : offset + most;
  // Read up to `want` bytes; the hash covers what was read.
  std::vector<uint8_t> all;
  uint64_t hash = 0xCBF29CE484222325u;
  char buf[65536];
  while (static_cast<int64_t>(all.size()) < want) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(sizeof buf, want - static_cast<int64_t>(all.size())));
    const long got = stream->read(buf, n);
    if (got < 0) {
      error(msg_incbin_open, opened.c_str());
      return false;
    }
    if (got == 0) break;
    for (long i = 0; i < got; ++i) hash = (hash ^ static_cast<unsigned char>(buf[i])) * 0x100000001B3u;
    all.insert(all.end(), buf, buf + got);
  }
  // Both passes (and every part of the second) must read the same bytes:
  // each range of each file is compared with what the first pass read.
  const Fingerprint seen{all.size(), hash, stream->modified()};
  const std::string key = opened + '\n' + std::to_string(offset) + ',' + std::to_string(length);
  bool changed = false;
  if (products_) {
    auto [at, first] = products_->binaries.emplace(key, seen);
    changed = !first && !(at->second == seen);
    bool listed = false;
    for (const std::string& f : products_->included) listed = listed || f == opened;
    if (!listed) products_->included.push_back(opened);
  } else if (first_binaries_) {
    auto at = first_binaries_->find(key);
    changed = at != first_binaries_->end() && !(at->second == seen);
  }
  if (changed) {
    error(msg_source_changed, opened.c_str());
    return false;
  }
  const int64_t size = static_cast<int64_t>(all.size());
  if (offset > size || (length >= 0 && offset + length > size)) {
    error(msg_incbin_range, opened.c_str());
    return false;
  }
  bytes.assign(all.begin() + offset, all.end());
  return true;
}

// .incbin "FILE"[, OFFSET[, LENGTH]]: the file's bytes from OFFSET (0), all
// of them or LENGTH; in the text section a word of every four bytes, the
// least significant first.
void LineAssembler::incbin_directive(std::string_view rest) {
  scanner_.set_line(line_.begin(), line_.end());
  scanner_.set_pos(reinterpret_cast<const unsigned char*>(rest.data()));
  if (!scan_token(tok_string, msg_addressing_mode)) return;
  const std::string name = scanner_.token_text;
  int64_t offset = 0, length = -1;
  if (!scanner_.scan()) {
    error(scanner_.error, scanner_.token_text, scanner_.token_column());
    return;
  }
  if (scanner_.token == ',') {
    // The offset and the length: values the first pass needs.
    const char* from = reinterpret_cast<const char*>(scanner_.read_pos);
    const std::string_view field(from, static_cast<size_t>(line_.end() - scanner_.read_pos));
    bool known = true;
    const OperandRecord& ops = parse_field(field, true, known);
    if (ops.format != fmt_expr && ops.format != fmt_expr_pair) {
      error(msg_addressing_mode);
      return;
    }
    if (!known) return;
    offset = ops.expr(0);
    if (ops.format == fmt_expr_pair) length = ops.expr(1);
    if (offset < 0 || (ops.format == fmt_expr_pair && length < 0)) {
      error(msg_incbin_range, name.c_str());
      return;
    }
  } else if (scanner_.token != tok_eol) {
    error(msg_addressing_mode, scanner_.token_text, scanner_.token_column());
    return;
  }
  std::vector<uint8_t> bytes;
  std::string opened;
  if (!read_binary(name, offset, length, bytes, opened)) return;
  block_.file = opened;
  block_.offset = offset;
  if (loc_.section == Section::text) {
    const size_t words = bytes.size() / 4;
    uint32_t first = 0;
    for (size_t i = 0; i < words; ++i) {
      const uint8_t* b = bytes.data() + 4 * i;
      const uint32_t w = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
      if (w > 0xFFFFF) {
        error(msg_incbin_word, std::string_view(at_offset(opened, offset + 4 * static_cast<int64_t>(i))));
        return;
      }
      if (i == 0) first = w;
    }
    if (bytes.size() % 4 != 0) {
      error(msg_incbin_length, std::string_view(at_offset(opened, offset + 4 * static_cast<int64_t>(words))));
      return;
    }
    block_.bytes = std::move(bytes);
    block_.active = true;
    block_.included = true;
    block_.count = static_cast<uint32_t>(words);
    result_.words = block_.count;
    result_.word = first;
    return;
  }
  block_.bytes = std::move(bytes);
  block_.active = true;
  block_.included = true;
  block_.count = static_cast<uint32_t>(block_.bytes.size());
  result_.data_count = block_.count;
  result_.bytes = block_.bytes.data();
}

// The code effect of a block: its words (four bytes each) or its bytes.
void LineAssembler::store_block() {
  if (block_.count == 0) return;
  effect_.kind = loc_.section == Section::text ? CodeEffect::Kind::text_words : CodeEffect::Kind::data_bytes;
  effect_.bytes = block_.bytes.data();
  effect_.count = block_.count;
}

}  // namespace vorn
