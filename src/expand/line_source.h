// Where lines come from: a file, or the body of a macro expansion or a
// repetition. The line input keeps them on a stack; the source on top gives
// the next line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "expand/macros.h"
#include "expand/origin.h"
#include "io/source_reader.h"

namespace vorn {

// The numeric local labels of one macro expansion: they belong to it. Its
// number (the one \@ gives) and how many of each digit it has defined.
struct ExpansionLabels {
  uint32_t number = 0;
  int32_t counts[10] = {};
};

class LineSource {
 public:
  enum class Kind : uint8_t { file, macro, repetition };
  explicit LineSource(Kind kind) : kind_(kind) {}
  virtual ~LineSource() = default;
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  Kind kind() const { return kind_; }
  bool file() const { return kind_ == Kind::file; }
  // The number of the line given last: a file line, or a line of a body.
  // A file's lines are counted by the line input (a part of the main source
  // starts at a line number of its own).
  virtual uint32_t body_line() const { return 0; }

  uint32_t serial = 0;  // names the source for its conditional groups and bodies
  OriginLevel level;    // what the origin of its lines names (not used for the main source)
  ExpansionLabels labels;  // a macro expansion's local labels

 private:
  Kind kind_;
};

// A file: the main source or an include.
class FileSource final : public LineSource {
 public:
  FileSource(std::unique_ptr<SourceReader> reader, std::string name, uint32_t line_before)
      : LineSource(Kind::file), reader(std::move(reader)), name(std::move(name)), line_before(line_before) {}
  // The next line, in place in the reader's buffer (see
  // SourceReader::next_line); false at the end.
  bool next_line(const unsigned char*& text, size_t& length) { return reader->next_line(text, length) != 0; }

  std::unique_ptr<SourceReader> reader;
  const std::string name;
  const uint32_t line_before;  // the including file's line number at the .include
};

// A macro expansion (the macro's stored body, the arguments of this
// invocation, its \@ number) or a repetition (its own collected body,
// rounds to go, the .irp items), written line by line with the parameters
// and \@ replaced.
class BodySource final : public LineSource {
 public:
  // An expansion of `macro` with `values` for its parameters.
  BodySource(const Macro& macro, std::vector<std::string> values, std::string number)
      : LineSource(Kind::macro), macro_(&macro), values_(std::move(values)), number_(std::move(number)) {}
  // A repetition of `body` `rounds` times; with `items`, round i gives the
  // parameter `parameter` the value items[i].
  BodySource(std::vector<std::string> body, uint32_t rounds, const std::string& parameter,
             std::vector<std::string> items, std::string number);

  // Writes the next line and its end mark into `line`; false at the end.
  bool next_line(std::vector<unsigned char>& line);
  uint32_t body_line() const override { return static_cast<uint32_t>(next_); }
  // At the end of the body: starts the next round; false when there is none.
  bool next_round();

 private:
  const std::vector<std::string>& lines() const { return macro_ ? macro_->body : own_body_; }
  const std::vector<std::vector<BodyPiece>>& pieces() const { return macro_ ? macro_->pieces : own_pieces_; }

  const Macro* macro_ = nullptr;  // the macro expanded: its body, in the macro table
  std::vector<std::string> own_body_;  // a repetition's body
  std::vector<std::vector<BodyPiece>> own_pieces_;
  std::vector<std::string> values_;
  std::vector<std::string> items_;  // .irp: the values of the parameter, in turn
  std::string number_;              // \@
  size_t next_ = 0;
  uint32_t rounds_ = 1, done_ = 0;
};

}  // namespace vorn
