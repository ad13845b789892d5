// The consumers of the second pass's statements in one thread: the code
// store's consumer, and the fan-out that hands each statement to every
// consumer in turn (the code first, so that a store without room is
// reported before the line is listed, as everywhere else).
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <cstddef>

#include "diag/report.h"
#include "output/code_sink.h"
#include "output/statement.h"

namespace vorn {

// Performs each statement's code effect on a code sink; a sink that has no
// room is reported at the statement's origin.
class CodeWriter final : public StatementSink {
 public:
  CodeWriter(CodeSink& code, ReportSink& reports) : code_(code), reports_(reports) {}
  void statement(const Statement& s) override;

 private:
  CodeSink& code_;
  ReportSink& reports_;
};

// The report of a code store that has run out of room, at `origin`
// (`context` holds its context line, `text` the report's text): 171 when
// the store holds as many blocks as it may, 102 when memory ran out.
Report code_store_full(const Origin& origin, const CodeSink& code, std::string& context, std::string& text);

class StatementFanout final : public StatementSink {
 public:
  static constexpr size_t kMaxSinks = 4;
  StatementFanout(std::initializer_list<StatementSink*> sinks) {
    if (sinks.size() > kMaxSinks) throw std::length_error("more statement sinks than a fan-out holds");
    for (StatementSink* sink : sinks) sinks_[count_++] = sink;
  }
  void statement(const Statement& s) override {
    for (size_t i = 0; i < count_; ++i) sinks_[i]->statement(s);
  }

 private:
  StatementSink* sinks_[kMaxSinks] = {};
  size_t count_ = 0;
};

}  // namespace vorn
