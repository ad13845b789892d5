// Where a line comes from. Every line the assembler handles carries an
// Origin: the file it was read from and its line there, and, for a line
// that an include, a macro expansion or a repetition brought in, the chain
// of those levels. Reports take their place and their context line from
// it; the consumers of statements (listing, code store, and whatever keeps
// the source place of each word) get it with every statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "diag/report.h"
#include "diag/report_detail.h"

namespace vorn {

// One level of the stack a line comes through. The level lives as long as
// the include, expansion or repetition it describes is running: whoever
// keeps an origin beyond the line copies what it needs.
struct OriginLevel {
  enum class Kind : uint8_t { include, macro, repetition };
  Kind kind = Kind::include;
  const OriginLevel* outer = nullptr;  // the level this one was started in; null: the main source
  // An include: the name the file was opened under; a macro expansion: the
  // macro's name; a repetition: nothing.
  std::string name;
  // The line of the file being read that started it: the .include, the
  // macro invocation or the .rept (for an expansion started in a body, the
  // file line the outermost expansion started at).
  uint32_t file_line = 0;
  // An expansion started by a line of a body: that body line (0 when it
  // was started by a file line).
  uint32_t body_line = 0;
  // A repetition: the round running, from 0.
  uint32_t round = 0;
  // An expansion: how reports name it ("macro NAME", "the repetition of
  // line N", "the repetition of body line M"), and the levels it was
  // started in with where in them (", in the repetition of line 3, round
  // 2"), made once when the level starts (the rounds of the levels around
  // it do not change while it runs).
  std::string description;
  // For the debug-info file: the level's number, unique in a pass (or a
  // part of one); a repetition's directive (".rept" or ".irp"); where the
  // line that started it is written (a body line: in the file that holds
  // the body); and where its own lines are written: body line n of an
  // expansion is line text_base + n of the file text_file.
  uint32_t serial = 0;
  const char* directive = "";
  std::string call_file;
  uint32_t call_line = 0;
  std::string text_file;
  uint32_t text_base = 0;
  std::string chain;
  // Where its lines stand as written: for an expansion the file and line
  // of the .macro or the .rept (body line n stands n lines below); the
  // line that started it (an invocation, a .rept, an .include) as it
  // stands in a file, with the column of a macro invocation's name.
  std::string_view body_file;
  uint32_t body_start = 0;
  std::string_view started_file;
  uint32_t started_line = 0;
  int started_column = 0;

  bool expansion() const { return kind != Kind::include; }
  // Started by a line of a file rather than of a body.
  bool started_in_file() const { return !outer || !outer->expansion(); }
};

struct Origin {
  std::string_view file;  // the file being read (the innermost file of the chain)
  // The line of that file: the line read or, for a line an expansion
  // produced, the line the expansion was started from.
  uint32_t line = 0;
  uint32_t body_line = 0;              // a line an expansion produced: its line in the innermost body
  const OriginLevel* level = nullptr;  // the innermost level; null for a line of the main source
  bool expanded = false;               // produced by a macro expansion or a repetition

  // The place a report about this line names; `column` counts only for a
  // line as written (a column of expanded text means nothing to the user).
  SourcePlace place(int column) const { return {file, line, expanded ? 0 : column}; }
};

// Makes `level.description` and `level.chain` from its kind, its lines
// and the levels it stands in, every one of them up to the file line that
// started the outermost.
void describe_level(OriginLevel& level);

// The context line of a report about a line from `origin` ("from macro M,
// body line 3", then each level around it: ", in the repetition of line
// 3, round 2"), into `out`; empty for a line as written.
void origin_context(const Origin& origin, std::string& out);

// The notes of a report about a line from `origin`, innermost level first:
// for each expansion the body line where it stands ("in macro putc,
// defined at macros.inc:8"; "in the repetition of main.s:3, round 2"),
// the invocation that started the outermost one of a file ("expanded from
// main.s:67:9"), and each include ("included from main.s:3").
void origin_notes(const Origin& origin, std::vector<ReportNote>& notes);

}  // namespace vorn
