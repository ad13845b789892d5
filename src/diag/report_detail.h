// What a report says in the machine channels (--diagnostics=gnu and
// --diagnostics=json) beyond the console's form: a message and text that
// give the values and the accepted forms, the span of the operand, notes
// with places of their own (the expansion and include chain, an earlier
// error that explains this one) and suggested names.
//
// The console and the log never show any of it, so their form stays the
// same whatever is found here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diag/report.h"

namespace vorn {

// A note: a sentence about the report, at a place of its own (no file:
// the report's place).
struct ReportNote {
  std::string text;
  std::string file;
  uint32_t line = 0;
  int column = 0;
};

struct ReportDetail {
  // The message of the machine channels, when it must differ from the
  // table's (a range error names the field as users know it). Empty: the
  // table's message.
  std::string message;
  // The text of the machine channels instead of the report's own.
  bool replaces_text = false;
  std::string text;
  // The columns of what the report is about, 1-based, the end just past
  // its last character (0: unknown). A column given here wins over the
  // report's.
  int column = 0;
  int end_column = 0;
  std::vector<ReportNote> notes;
  // Names the user may have meant, closest first.
  std::vector<std::string> suggestions;
  // The notes name the expansions the line came from: the context line of
  // the console is left out.
  bool drops_context = false;

  bool empty() const {
    return message.empty() && !replaces_text && column == 0 && end_column == 0 && notes.empty() &&
           suggestions.empty() && !drops_context;
  }
};

// Works out the details of a report about the line being handled, for
// whoever knows that line (the line assembler); asked only while a machine
// channel is on.
class ReportExplainer {
 public:
  virtual ~ReportExplainer() = default;
  virtual void explain(int number, ReportText text, int column, ReportDetail& d) = 0;
  // A report about a directive that the line input carries out itself
  // (`token`, written `name` without its "."), whose line the explainer
  // has not seen.
  virtual void explain_directive(int token, std::string_view name, int number, ReportDetail& d) {
    (void)token, (void)name, (void)number, (void)d;
  }
};

}  // namespace vorn
