// A report: one numbered message with an optional text, the flag bits that
// say where it goes and what its headline shows, and the place in the source
// it is about. Everything that finds a problem hands a report to a sink;
// the sink decides whether it is printed now, kept for later or only noted.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vorn {

struct ReportDetail;  // diag/report_detail.h

// What a report shows and where it goes, one bit each.
enum ReportFlag : int {
  rf_count = 0x01,     // count it (as an error, or as a warning without rf_error)
  rf_console = 0x02,   // write it to the console
  rf_log = 0x04,       // write it to the log file
  rf_file = 0x08,      // the headline names the file
  rf_line = 0x10,      // the headline names the line
  rf_number = 0x20,    // the headline shows the message number
  rf_error = 0x40,     // an error ("error" in the headline); the run has failed
  rf_headline = 0x80,  // the report starts with a headline
};

// The flag sets in use.
inline constexpr int kLineError = 0xFF;  // every bit: an error tied to a source line
inline constexpr int kLineWarning = kLineError & ~rf_error;  // a warning tied to a source line
inline constexpr int kRunError = rf_headline | rf_number | rf_error | rf_log | rf_console | rf_count;
inline constexpr int kLogOpenError = rf_error | rf_number | rf_console | rf_count;  // no headline
inline constexpr int kConsoleError = rf_error | rf_console | rf_count;  // before or outside the passes

// Where in the source a report belongs: the file being read and its line;
// column 0 when no token is known.
struct SourcePlace {
  std::string_view file;
  uint32_t line = 0;
  int column = 0;
};

// The extra text line of a report, or none. It may hold any bytes, zero
// bytes included (a source line shown whole).
class ReportText {
 public:
  ReportText() = default;
  ReportText(std::nullptr_t) {}
  ReportText(const char* s) : data_(s), size_(s ? std::strlen(s) : 0) {}
  ReportText(std::string_view v) : data_(v.data() ? v.data() : ""), size_(v.size()) {}
  bool present() const { return data_ != nullptr; }
  std::string_view view() const { return data_ ? std::string_view(data_, size_) : std::string_view(); }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

struct Report {
  int number = 0;
  ReportText text;  // extra text line, or none
  int flags = kLineError;
  SourcePlace place;
  // For a line that a macro expansion or a repetition produced: which one,
  // and which line of its body (a line of its own after the text).
  ReportText context;
  // What the machine channels (--diagnostics=gnu and json) show beyond the
  // console: the values, the accepted forms, suggestions, notes. Null when
  // nobody asked for it; the console and the log never read it.
  const ReportDetail* detail = nullptr;
};

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void report(const Report& r) = 0;
  // True once the reports so far ask for the assembly to stop (a limit on
  // the number of errors): no further line is read.
  virtual bool stop_requested() const { return false; }
};

// The errors of the line being assembled. Whoever implements it knows the
// line; the caller gives the message, its text and, where a token caused
// it, the token's column.
class LineErrors {
 public:
  virtual ~LineErrors() = default;
  virtual void error(int number, ReportText text = nullptr, int column = 0) = 0;
};

}  // namespace vorn
