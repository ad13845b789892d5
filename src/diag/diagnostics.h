// The run's report printer: counts every report, remembers whether any error
// was reported, and writes each report to the log file and the console as
// its flags say.
#pragma once

#include <cstdint>
#include <string>

#include "diag/report.h"
#include "io/outbuf.h"

namespace vorn {

class Diagnostics final : public ReportSink {
 public:
  Diagnostics(OutBuf* console, OutBuf* log) : console_(console), log_(log) {}

  void report(const Report& r) override;
  // A report without a place in the source.
  void report(int number, ReportText text, int flags) { report(Report{number, text, flags, {}, nullptr}); }

  // The log file reports go to from now on (null: none yet).
  void set_log(OutBuf* log) { log_ = log; }
  // Every report also goes to `out` as one line that editors and build
  // tools read: FILE:LINE:COLUMN: error: MESSAGE: TEXT [NUMBER].
  void set_one_line_output(OutBuf* out) { one_line_ = out; }
  // Every report also goes to `out` as one JSON object per line
  // (docs/diagnostics.md).
  void set_json_output(OutBuf* out) { json_ = out; }
  // Every report is also handed to `observer` as it is printed (null: to
  // none), for a program that shows the reports itself.
  void set_observer(ReportSink* observer) { observer_ = observer; }
  // What becomes of a warning (a counted report without rf_error): printed
  // as a warning, made an error (--fatal-warnings), or dropped (-w).
  enum class Warnings { report, fatal, silent };
  void set_warnings(Warnings w) { warnings_mode_ = w; }
  // After `n` errors the assembly is to stop.
  void set_error_limit(int32_t n) { error_limit_ = n; }
  bool stop_requested() const override { return error_limit_ > 0 && errors_ >= error_limit_; }
  // No error has been reported so far.
  bool clean() const { return clean_; }
  int32_t errors() const { return errors_; }
  int32_t warnings() const { return warnings_; }
  // Counts `n` earlier errors (the headline of the next one shows #n+1).
  void set_errors(int32_t n) { errors_ = n; }

  // The headline of a report as `flags` ask for it: "#", the count, "error"
  // or "warning", the number, " in line " and the line, " of file: " and the
  // file name, cut so that the headline never exceeds 82 characters.
  std::string headline(const Report& r) const;

 private:
  OutBuf* console_;
  OutBuf* log_;
  OutBuf* one_line_ = nullptr;
  OutBuf* json_ = nullptr;
  ReportSink* observer_ = nullptr;
  int32_t error_limit_ = 0;
  Warnings warnings_mode_ = Warnings::report;
  bool clean_ = true;
  int32_t errors_ = 0;
  int32_t warnings_ = 0;
};

}  // namespace vorn
