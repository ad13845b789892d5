// The report as the machine channels see it: every field resolved from the
// report, its message number and its detail. One producer for all of them:
// the gnu line, the JSON object and the language server print this value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "diag/report.h"
#include "diag/report_detail.h"

namespace vorn {

// The version of the JSON object's schema (docs/diagnostics.md,
// docs/diagnostics.schema.json). It grows by one whenever a field changes
// its meaning or goes; new optional fields do not change it.
inline constexpr int kDiagnosticsSchemaVersion = 1;

struct MachineReport {
  bool error = true;           // "error", else "warning"
  int number = 0;
  std::string message;         // never ends in ": "
  std::optional<std::string> text;  // never empty when present
  std::string file;            // empty: a report about the run, not a source line
  uint32_t line = 0;
  int column = 0;              // 0: unknown
  int end_column = 0;          // 0: unknown
  std::vector<ReportNote> notes;
  std::vector<std::string> suggestions;
};

// `message` is the table's text of the report's number (null outside it).
MachineReport machine_report(const Report& r, const char* message);

// The gnu lines: FILE:LINE:COLUMN: error: MESSAGE: TEXT [NUMBER], then one
// FILE:LINE:COLUMN: note: TEXT per note and one for the suggestions. Control
// characters of texts are written as escapes so that each stays one line.
std::string gnu_lines(const MachineReport& m);

// One JSON object on one line, ending in a line feed.
std::string json_line(const MachineReport& m);

}  // namespace vorn
