/*
 * Takes each report through one path: the warning mode may drop it or make it an error, then it is
 * counted, given a headline and sent to the outputs that are set. The log and the console are
 * written only if the report's flags ask for them, while the machine outputs and the observer get
 * every report that was not dropped.
 */
#include "diag/diagnostics.h"

#include <cstring>

#include "diag/machine_report.h"
#include "diag/messages.h"

namespace vorn {

std::string Diagnostics::headline(const Report& r) const {
  std::string h = "#";
  h += std::to_string((r.flags & rf_error) ? errors_ : warnings_);
  h += (r.flags & rf_error) ? " error" : " warning";
  if (r.flags & rf_number) {
    h += '(';
    h += std::to_string(r.number);
    h += ')';
  }
  if (r.flags & rf_line) {
    h += " in line ";
    h += std::to_string(r.place.line);
  }
  if (r.flags & rf_file) {
    h += " of file: ";
    // The headline never grows past 82 characters: a long name is cut.
    for (char c : r.place.file) {
      // At 81 characters one more is still added, which makes the 82 allowed.
      if (h.size() > 81) break;
      h += c;
    }
  }
  return h;
}

void Diagnostics::report(const Report& given) {
  Report r = given;
  // Only counted reports without rf_error are warnings, so uncounted messages pass even in silent
  // mode. A dropped warning leaves here, before the counters and the outputs. The flag set in
  // fatal mode stays in the copy, so everything below treats the report as an error.
  if ((r.flags & (rf_count | rf_error)) == rf_count) {
    if (warnings_mode_ == Warnings::silent) return;
    if (warnings_mode_ == Warnings::fatal) r.flags |= rf_error;
  }
  const char* message = message_text(r.number);
  if (!message) {
    if (console_) console_->printf("error number > %d (%d)\n", kLastMessage, r.number);
    message = "";
  }
  if (r.flags & rf_error) clean_ = false;
  // Counting has to come before the headline, which prints the counter as it stands: the first
  // error reads "#1 error".
  if (r.flags & rf_count) {
    if (r.flags & rf_error) {
      ++errors_;
    } else {
      ++warnings_;
    }
  }
  std::string head;
  const bool have_head = (r.flags & rf_headline) != 0;
  if (have_head) head = headline(r);
  // Shared by log and console so that both get the same text; an empty line closes each report.
  auto emit = [&](OutBuf& out) {
    if (have_head) {
      out.write(head);
      out.put('\n');
    }
    out.write("  ", 2);
    out.write(message, std::strlen(message));
    out.put('\n');
    if (r.text.present()) {
      out.write("  ", 2);
      out.write(r.text.view());
      out.put('\n');
    }
    if (r.context.present()) {
      out.write("  ", 2);
      out.write(r.context.view());
      out.put('\n');
    }
    out.put('\n');
  };
  if ((r.flags & rf_log) && log_) emit(*log_);
  if ((r.flags & rf_console) && console_) emit(*console_);
  // The machine channels print the report as one resolved value, with
  // what its detail adds.
  if (one_line_ || json_) {
    const MachineReport m = machine_report(r, message_text(r.number));
    if (one_line_) one_line_->write(gnu_lines(m));
    if (json_) json_->write(json_line(m));
  }
  if (observer_) observer_->report(r);
}

}  // namespace vorn
