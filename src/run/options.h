// The command line: vornasm [OPTION]... SOURCE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

// A constant given on the command line (-D NAME[=VALUE]).
struct CommandLineConstant {
  std::string name;
  int32_t value = 1;
};

struct Options {
  std::vector<std::string> sources;       // the arguments that are not options
  std::optional<std::string> code_file;   // -o
  std::optional<std::string> log_file;    // --log
  std::vector<std::string> include_dirs;  // -I, in order
  std::vector<CommandLineConstant> constants;  // -D, in order
  bool make_dependencies = false;         // --MD
  std::optional<std::string> dependency_file;  // --MF
  bool gnu_diagnostics = false;           // --diagnostics=gnu
  bool debug_info = false;                // -g, or --debug-info
  std::optional<std::string> debug_file;  // --debug-info
  std::optional<std::string> map_file;    // --map
  bool json_diagnostics = false;          // --diagnostics=json
  bool quiet = false;                     // -q, --quiet
  bool fatal_warnings = false;            // --fatal-warnings
  bool no_warnings = false;               // -w, --no-warn
  std::optional<int32_t> max_errors;      // --max-errors
  bool help = false;                      // --help
  bool version = false;                   // --version
  // Whether any option was given (a run without one behaves as it always has).
  bool any = false;
};

// The options, or the one line that says what is wrong with them.
struct ParsedCommandLine {
  Options options;
  std::string usage_error;  // empty when the command line is good
};

ParsedCommandLine parse_command_line(int argc, const char* const* argv);

// The usage line, and the help text that lists every option.
extern const char* const kUsageLine;
extern const char* const kHelpText;

}  // namespace vorn
