#include "diag/diagnostics.h"

#include <cstring>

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
      if (h.size() > 81) break;
      h += c;
    }
  }
  return h;
}

// The report as one line: the place (the whole file name, escaped like the
// text, the line, the
// column where one is known) or the program's name, the message, the text
// (its control characters written as escapes, so that the line stays one
// line) and the number.
namespace {

// Bytes as one line: control characters written as escapes.
void write_escaped(OutBuf& out, std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out.write("\\n", 2);
    } else if (c == '\r') {
      out.write("\\r", 2);
    } else if (c == '\t') {
      out.write("\\t", 2);
    } else if (c < 0x20 || c == 0x7F) {
      out.printf("\\x%02X", c);
    } else {
      out.put(static_cast<char>(c));
    }
  }
}

}  // namespace

void Diagnostics::one_line(const Report& r, const char* message) {
  OutBuf& out = *one_line_;
  if ((r.flags & rf_line) && !r.place.file.empty()) {
    write_escaped(out, r.place.file);
    out.printf(":%u", r.place.line);
    if (r.place.column > 0) out.printf(":%d", r.place.column);
    out.write(": ", 2);
  } else {
    out.write("vornasm: ");
  }
  out.write((r.flags & rf_error) ? "error: " : "warning: ");
  out.write(message, std::strlen(message));
  if (r.text.present()) {
    out.write(": ", 2);
    write_escaped(out, r.text.view());
  }
  if (r.context.present()) {
    out.write(" (", 2);
    out.write(r.context.view());
    out.put(')');
  }
  out.printf(" [%d]\n", r.number);
}

void Diagnostics::report(const Report& given) {
  Report r = given;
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
  if (one_line_) one_line(r, message);
}

}  // namespace vorn
