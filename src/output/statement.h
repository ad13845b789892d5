// A statement: what one source line amounts to once assembled, as the
// consumers after the line assembler see it. Every line of the second pass,
// assembled or only listed, becomes one statement, handed to a
// StatementSink: the listing writer prints it, the code store's consumer
// performs its code effect, a part of the pass on a worker thread records
// it, and a writer of source places could note where its words and bytes
// came from.
#pragma once

#include <cstdint>
#include <string>

#include "output/code_sink.h"
#include "output/listing.h"

namespace vorn {

struct Origin;

// What a statement puts into the code: nothing, a new region, an address
// offset, a text word, data bytes, or a block of text words (.space,
// .incbin).
struct CodeEffect {
  enum class Kind : uint8_t { none, origin, address_offset, text_word, data_bytes, text_words };
  Kind kind = Kind::none;
  Section section = Section::text;  // of a region or an address offset
  uint32_t value = 0;               // the region's byte address, or the text word
  int32_t offset = 0;               // the address offset
  const uint8_t* bytes = nullptr;   // the data bytes (null: zeros); text words: four bytes each, LSB first
  uint32_t count = 0;               // how many (bytes, or text words)

  // Performs the effect on `code`: false when the store had no room.
  bool apply(CodeSink& code) const {
    switch (kind) {
      case Kind::none: return true;
      case Kind::origin: return code.origin(section, value);
      case Kind::address_offset: code.address_offset(section, offset); return true;
      case Kind::text_word: return code.text_word(value);
      case Kind::data_bytes: return code.data_bytes(bytes, count);
      case Kind::text_words:
        for (uint32_t i = 0; i < count; ++i) {
          const uint8_t* b = bytes + 4 * size_t{i};
          if (!code.text_word(b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24)) return false;
        }
        return true;
    }
    return true;
  }
};

struct Statement {
  // What the listing shows: the section, the address (where the
  // statement's words or bytes start), the code field, the source line.
  ListedLine listed;
  CodeEffect code;
  // Where the line comes from; valid for the call only (a consumer that
  // keeps it copies what it needs).
  const Origin* origin = nullptr;
  // A block read from a file (.incbin): the file as opened and the offset
  // in it of the block's first byte; null otherwise. Valid for the call.
  const std::string* included_file = nullptr;
  int64_t included_offset = 0;
};

class StatementSink {
 public:
  virtual ~StatementSink() = default;
  virtual void statement(const Statement& s) = 0;
};

// The listing writer: one listing line per statement into the log.
class ListingWriter final : public StatementSink {
 public:
  explicit ListingWriter(OutBuf& log) : log_(log) {}
  void statement(const Statement& s) override { list_line(log_, s.listed); }

 private:
  OutBuf& log_;
};

}  // namespace vorn
