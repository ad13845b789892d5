// Numbered diagnostics: the message table, the one reporting routine and the
// digit routines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "io/outbuf.h"

namespace vorn {

// Report flags (third argument of p_error).
enum : int {
  pe_count = 0x01,
  pe_console = 0x02,
  pe_log = 0x04,
  pe_file = 0x08,
  pe_line = 0x10,
  pe_number = 0x20,
  pe_error = 0x40,
  pe_headline = 0x80,
};

constexpr int kLastMessage = 139;     // highest message number in the table
extern const char* const lerror[kLastMessage + 1];

// Message numbers added beyond the original table.
enum : int {
  msg_cod_open = 134,       // "can not open code-file"
  msg_div_zero = 135,       // "division by zero"
  msg_overwrite = 136,      // "output file would overwrite the source file"
  msg_cod_write = 137,      // "error writing code-file"
  msg_p2align_range = 138,  // "alignment exponent out of range (0..16)"
  msg_log_write = 139,      // "error writing log-file"
};

// Takes reports instead of printing them: a part of a pass that runs on its
// own keeps them, in order with its output, until they can be printed where
// a run from the start of the pass would have printed them.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void report(int number, const char* text, int flags) = 0;
};

class Diagnostics {
 public:
  uint8_t eflag = 1;        // 1 while no error has been reported
  int32_t errors = 0;
  int32_t warnings = 0;

  // Where reports go and what their headline shows; set by the driver.
  OutBuf* logfp = nullptr;          // null until the log file is open
  OutBuf* console = nullptr;
  const uint32_t* lines = nullptr;  // line number of the file being read
  const std::string* sfname = nullptr;
  // When set, every report goes there and nothing is counted or printed.
  ReportSink* sink = nullptr;
  // When set, called before a report is printed: output held back so far
  // must reach the log file first.
  std::function<void()> before_report;

  void p_error(int number, const char* text, int flags);
  // Builds the headline of a report into buf (room for 83 characters).
  void headline(char* buf, int flags, int number) const;
};

// Number-to-digits routines. Width 0: as many digits as needed; width > 0:
// exactly that many (value taken modulo 10^width / 16^width); width < 0:
// nothing. The string forms return a pointer to the terminating zero.
char* putint(uint32_t value, char* buf, int width);
char* puthex(uint32_t value, char* buf, int width);
void fputint(uint32_t value, OutBuf& stream, int width);
void fputhex(uint32_t value, OutBuf& stream, int width);

}  // namespace vorn
