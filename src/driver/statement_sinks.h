// The consumers of the second pass's statements in one thread: the code
// store's consumer, and the fan-out that hands each statement to every
// consumer in turn (the code first, so that a store without room is
// reported before the line is listed, as everywhere else).
#pragma once

#include "diag/report.h"
#include "output/code_sink.h"
#include "output/statement.h"

namespace vorn {

// Performs each statement's code effect on a code sink; a sink that has no
// room is reported at the statement's origin.
class CodeWriter final : public StatementSink {
 public:
  CodeWriter(CodeSink& code, ReportSink& reports) : code_(code), reports_(reports) {}
  void statement(const Statement& s) override {
    if (s.code.kind != CodeEffect::Kind::none) perform(s);
  }

 private:
  void perform(const Statement& s);
  CodeSink& code_;
  ReportSink& reports_;
};

// The report of a code store that has run out of room, at `origin`
// (`context` holds its context line, `text` the report's text): 171 when
// the store holds as many blocks as it may, 102 when memory ran out.
Report code_store_full(const Origin& origin, const CodeSink& code, std::string& context, std::string& text);

// The consumers of a second pass in one thread: the code store's and the
// listing writer, called directly, then any others.
class SecondPassSinks final : public StatementSink {
 public:
  SecondPassSinks(CodeWriter& code, ListingWriter& listing, StatementSink* more = nullptr)
      : code_(code), listing_(listing), more_(more) {}
  void statement(const Statement& s) override {
    code_.statement(s);
    listing_.statement(s);
    if (more_) more_->statement(s);
  }

 private:
  CodeWriter& code_;
  ListingWriter& listing_;
  StatementSink* more_;
};

}  // namespace vorn
