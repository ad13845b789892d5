// Expected outputs of whole runs, built from the output rules: the report
// format, the order of the log file and of the console, the label listing
// and the statistics. Shared by the hostile-input tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "diag/messages.h"

namespace hostile {

// The text of a message, from the assembler's one message table.
inline const char* message(int number) { return vorn::message_text(number); }

// A report tied to a source line (all flags): headline, message, text.
inline std::string report(int count, int number, unsigned line, const std::string& file,
                          std::optional<std::string> text = std::nullopt) {
  std::string r = "#" + std::to_string(count) + " error(" + std::to_string(number) + ") in line " +
                  std::to_string(line) + " of file: " + file + "\n  " + message(number) + "\n";
  if (text) r += "  " + *text + "\n";
  return r + "\n";
}

// A report of the code-file step: the headline has no line and no file.
inline std::string report_codefile(int count, int number, const std::string& text) {
  return "#" + std::to_string(count) + " error(" + std::to_string(number) + ")\n  " +
         message(number) + "\n  " + text + "\n\n";
}

// A console-only report without headline (before or outside the passes).
inline std::string report_bare(int number, std::optional<std::string> text = std::nullopt) {
  std::string r = std::string("  ") + message(number) + "\n";
  if (text) r += "  " + *text + "\n";
  return r + "\n";
}

inline std::string banner() {
  return "\n"
         "                 Vorn Assembler\n"
         "                    Rev. 0.9\n"
         "      developed by the vornasm project\n"
         "      maintained by the vornasm project\n"
         "      no postal address\n"
         "\n";
}

// `digits` hexadecimal digits of `value`, upper or lower case.
inline void put_hex(std::string& out, unsigned long value, int digits, bool upper) {
  const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out.push_back(hex[(value >> (4 * i)) & 15]);
}

// One line of the label listing: the name filled to 20 characters (a longer
// one whole), the section letter and at least four lower-case digits.
inline std::string label_line(const std::string& name, char section, unsigned long value) {
  std::string r = "  " + name;
  if (name.size() < 20) r.append(20 - name.size(), ' ');
  r.push_back(section);
  r.push_back('-');
  put_hex(r, value & 0xFFFF, 4, false);
  return r + "\n";
}

// One listing line: address field, code field, source text.
inline std::string list_text(unsigned address, unsigned word, const std::string& source) {
  std::string r = "T";
  put_hex(r, address & 0xFFFF, 4, true);
  r.push_back(' ');
  put_hex(r, word, 5, true);
  return r + "  " + source + "\n";
}
inline std::string list_plain(char section, unsigned address, const std::string& source) {
  std::string r(1, section);
  put_hex(r, section == 'T' ? address & 0xFFFF : address & 0xFFFE, 4, true);
  return r + "        " + source + "\n";
}

// The outcome of one run, from which its log file and console follow.
struct Outcome {
  std::string source_name;
  std::string pass1;            // pass-1 reports
  bool pass2 = true;            // pass 2 runs (it does when pass 1 had no error)
  std::string listing;          // pass-2 part of the log: listing lines and reports
  std::string pass2_reports;    // the pass-2 reports alone (their console part)
  std::string codefile_reports; // reports of the code-file step
  std::string labels;           // label listing lines
  long text_words = 0;
  long data_bytes = 0;
  long symbols = 0;
  int errors = 0;
  std::optional<std::string> cod;  // the code file, or none
};

inline std::string statistics(long text_words, long data_bytes, long symbols) {
  return " - Assembler Statistics:\n\n"
         "    text size [20-bit words]:       " + std::to_string(text_words) + "\n"
         "    data size [bytes]:              " + std::to_string(data_bytes) + "\n"
         "    symbols:                        " + std::to_string(symbols) + "\n";
}

inline std::string expected_log(const Outcome& o) {
  std::string log = o.pass1 + "\n";
  if (o.pass2) log += " - Assembler Listing\n\n" + o.listing + "\n\n";
  log += o.codefile_reports;
  log += "\n - label listing\n\n" + o.labels + "\n\n";
  log += statistics(o.pass2 ? o.text_words : 0, o.pass2 ? o.data_bytes : 0, o.symbols);
  return log;
}

inline std::string expected_console(const Outcome& o) {
  std::string c = banner() + "  - pass 1\n" + o.pass1;
  if (o.pass2) c += "  - pass 2\n" + o.pass2_reports;
  c += "\n";
  if (o.pass2 && o.pass1.empty() && o.pass2_reports.empty()) {
    c += "  - writing code file";
    if (!o.codefile_reports.empty()) c += "\n" + o.codefile_reports;
  }
  if (o.errors == 0) {
    c += "\n  - Assembler Statistics:\n";
    c += "    text size [20-bit words]:     " + std::to_string(o.text_words) + "\n";
    c += "    data size [bytes]:            " + std::to_string(o.data_bytes) + "\n\n";
  }
  c += "\n  error(s):   " + std::to_string(o.errors) + "\n\n";
  return c;
}

// Compares two texts; on a difference names the first differing line and
// shows both versions of it (cut to 160 characters), so that a failure on a
// text of many megabytes stays readable.
inline ::testing::AssertionResult same_text(const std::string& want, const std::string& got) {
  if (want == got) return ::testing::AssertionSuccess();
  size_t at = 0, line = 1;
  const size_t n = std::min(want.size(), got.size());
  while (at < n && want[at] == got[at]) {
    if (want[at] == '\n') ++line;
    ++at;
  }
  const size_t begin = want.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = begin == std::string::npos || at == 0 ? 0 : begin + 1;
  auto show = [from](const std::string& s) {
    if (from >= s.size()) return std::string("<end>");
    size_t end = s.find('\n', from);
    std::string l = s.substr(from, std::min(end == std::string::npos ? s.size() - from : end - from, size_t{160}));
    std::string shown;
    for (unsigned char c : l) {
      if (c >= 0x20 && c < 0x7F) {
        shown.push_back(static_cast<char>(c));
      } else {
        const char* hex = "0123456789ABCDEF";
        shown += std::string("\\x") + hex[c >> 4] + hex[c & 15];
      }
    }
    return "[" + shown + "]";
  };
  return ::testing::AssertionFailure() << "texts differ in line " << line << " (sizes " << want.size()
                                       << " and " << got.size() << ")\n  want: " << show(want)
                                       << "\n  got:  " << show(got);
}

inline int expected_status(const Outcome& o) { return o.errors > 255 ? 255 : o.errors; }

}  // namespace hostile
