// What every fuzz run must satisfy, whatever the input: the run ends, the
// exit status is the error count (capped at 255), a code file exists exactly
// when there was no error, no temporary file is left behind and the source
// files are unchanged. A broken rule aborts, which the fuzzer reports like a
// crash.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "debuginfo/debug_reader.h"
#include "debuginfo/source_map.h"
#include <nlohmann/json.hpp>

#include "diag/messages.h"
#include "output/codefile_reader.h"
#include "run/assembler.h"

namespace vorn_fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

using SourceFiles = std::vector<std::pair<std::string, std::string>>;

// Whether the text of a report about `source` could hold a line break. It
// comes only from the escape \n of a string: written as such, or made by
// the substitution of macro and repetition parameters, which keeps a
// backslash that names no parameter (as in \\p) and puts a value after
// it, and lets a value that ends in a backslash (an argument "\" or "x\",
// cut at a blank, a comma, a comment or the line's end) stand before the
// next one.
inline bool may_hold_line_break(std::string_view source) {
  for (size_t i = source.find('\\'); i != std::string_view::npos; i = source.find('\\', i + 1)) {
    if (i + 1 == source.size()) return true;
    switch (source[i + 1]) {
      case 'n':
      case '\\':
      case ' ':
      case '\t':
      case ',':
      case ';':
      case '\r':
      case '\n':
      case '\xff':  // ends the line
        return true;
      default:
        break;
    }
  }
  return false;
}

// Expansions may produce this many lines per run: a runaway repetition ends
// in error 163 within the fuzzer's time per input, as the real limit ends
// it within seconds.
inline constexpr uint64_t kFuzzExpandedLines = 20000;

// The two ways a run is made here: in one thread, or with pass 2 cut into
// parts of one line for two worker threads.
inline void in_one_thread(vorn::Assembler& a) {
  a.settings.worker_threads = 0;
  a.settings.max_expanded_lines = kFuzzExpandedLines;
}

inline void in_parts(vorn::Assembler& a) {
  a.settings.worker_threads = 2;
  a.settings.part_lines = 1;
  a.settings.max_expanded_lines = kFuzzExpandedLines;
}

// Assembles `main_name` in `fs` and checks the outcome. `sources` are the
// names and contents of the files the run was given.
inline void assemble_and_check(vorn::MemoryFileSystem& fs, const std::string& main_name,
                               const std::string& base, const SourceFiles& sources) {
  vorn::MemoryFileSystem fs_parts = fs;  // for the same run with pass 2 in parts
  vorn::MemoryFileSystem fs_fault = fs;  // and for both with a read error in pass 2
  vorn::MemoryFileSystem fs_json = fs;   // and for the run with the JSON report channel
  vorn::MemoryFileSystem fs_again = fs;  // and for the run with no words kept from pass 1
  vorn::OutBuf console;
  vorn::Assembler a(fs, console);
  in_one_thread(a);
  const int status = a.run_source(main_name);
  const int errors = a.facts().errors;
  const int warnings = a.facts().warnings;

  // Pass 2 cut into parts of one line for worker threads gives the same
  // console, files and status.
  bool pass1_read_once = false;
  {
    vorn::OutBuf console_parts;
    vorn::Assembler b(fs_parts, console_parts);
    in_parts(b);
    const int status_parts = b.run_source(main_name);
    check(status_parts == status, "pass 2 in parts: other exit status");
    check(console_parts.str() == console.str(), "pass 2 in parts: other console output");
    check(fs_parts.files == fs.files, "pass 2 in parts: other files");
    pass1_read_once = !b.facts().pass1_rerun;
  }

  // Every instruction line assembled in both passes, no word kept from the
  // first: the same console, files and status.
  {
    vorn::OutBuf console_again;
    vorn::Assembler c(fs_again, console_again);
    in_one_thread(c);
    c.settings.keep_words = false;
    check(c.run_source(main_name) == status, "no words kept: other exit status");
    check(console_again.str() == console.str(), "no words kept: other console output");
    check(fs_again.files == fs.files, "no words kept: other files");
  }

  // The JSON report channel changes nothing but standard error (the
  // details of reports are worked out only for it): the same console,
  // files and status, and every line it writes is one report object.
  // Checked for inputs of at most 500 reports (most inputs have a few): a
  // runaway expansion can make hundreds of thousands, each with its
  // details, and the sanitizers make each costly.
  if (errors <= 500) {
    vorn::OutBuf console_json, errors_json;
    vorn::Assembler j(fs_json, console_json, &errors_json);
    in_one_thread(j);
    const char* argv[] = {"vornasm", "--diagnostics=json", main_name.c_str(), nullptr};
    const int status_json = j.main(3, argv);
    check(status_json == status, "--diagnostics=json: other exit status");
    check(console_json.str() == console.str(), "--diagnostics=json: other console output");
    check(fs_json.files == fs.files, "--diagnostics=json: other files");
    size_t objects = 0;
    std::string_view rest = errors_json.str();
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      check(end != std::string_view::npos, "--diagnostics=json: a last line without its line feed");
      const nlohmann::json object = nlohmann::json::parse(rest.substr(0, end), nullptr, false);
      check(object.is_object() && object.contains("number") && object.contains("message"),
            "--diagnostics=json: a line that is no report object");
      ++objects;
      rest.remove_prefix(end + 1);
    }
    check(objects >= static_cast<size_t>(errors), "--diagnostics=json: fewer objects than errors");
  }

  // A read error of the main source halfway through the second pass shows
  // the same in one thread and with pass 2 in parts: the lines before it
  // listed, 105, and what it leaves open (a conditional group, a body being
  // collected) reported there. Checked for every fourth input (by the main
  // source's size), when the first pass in parts opened the source once,
  // as the one-thread first pass does: the second pass's opening is then
  // the second in both runs, the one the fault starts at.
  const size_t main_size = fs_fault.files[main_name].size();
  if (pass1_read_once && main_size % 4 == 0) {
    fs_fault.faults[main_name] = {2, main_size / 2};
    vorn::MemoryFileSystem fs_fault_parts = fs_fault;
    vorn::OutBuf console_one, console_parts;
    vorn::Assembler one(fs_fault, console_one);
    in_one_thread(one);
    vorn::Assembler parts(fs_fault_parts, console_parts);
    in_parts(parts);
    const int status_one = one.run_source(main_name);
    const int status_parts = parts.run_source(main_name);
    if (!parts.facts().pass1_rerun) {
      check(status_parts == status_one, "read error in pass 2 in parts: other exit status");
      check(console_parts.str() == console_one.str(), "read error in pass 2 in parts: other console output");
      check(fs_fault_parts.files == fs_fault.files, "read error in pass 2 in parts: other files");
    }
  }

  // A clean run with -g and --map: the same debug-info file and map in one
  // thread and in parts, the code file as without them, and a line table
  // that covers every word and byte of it.
  if (status == 0) {
    vorn::MemoryFileSystem fs_debug = fs_parts;
    vorn::MemoryFileSystem fs_debug_parts = fs_parts;
    const std::string map = base + ".fuzzmap";
    const char* argv[] = {"vornasm", "-g", "--map", map.c_str(), main_name.c_str()};
    vorn::OutBuf console_one, console_parts;
    vorn::Assembler one(fs_debug, console_one);
    in_one_thread(one);
    vorn::Assembler parts(fs_debug_parts, console_parts);
    in_parts(parts);
    check(one.main(5, argv) == 0, "-g: errors where the run without it had none");
    check(parts.main(5, argv) == 0, "-g in parts: errors where the run without it had none");
    check(fs_debug_parts.files == fs_debug.files, "-g in parts: other files");
    check(fs_debug.files[base + ".cod"] == fs.files[base + ".cod"], "-g: another code file");
    vorn::CodeFile code;
    vorn::DebugInfo info;
    vorn::SourceMap places;
    check(!vorn::read_code_file(fs_debug.files[base + ".cod"], code), "-g: the code file does not read back");
    check(!vorn::read_debug_file(fs_debug.files[base + ".dbg.json"], info), "-g: the debug-info file does not read back");
    check(!places.build(code, info), "-g: the line table does not fit the code file");
    check(info.code_sha256 == vorn::code_digest(code), "-g: the code digest is not the code file's");
    std::vector<uint32_t> covered(info.regions.size(), 0);
    for (const vorn::DebugInfo::Line& l : info.lines) {
      check(l.address == info.regions[l.region].start + covered[l.region], "-g: a gap or an overlap in the line table");
      covered[l.region] += l.size;
    }
    for (size_t r = 0; r < info.regions.size(); ++r)
      check(covered[r] == info.regions[r].end - info.regions[r].start, "-g: a region not covered to its end");
  }

  check(errors >= 0, "negative error count");
  check(status == std::min(errors, 255), "exit status is not the error count");
  check((status == 0) == (errors == 0), "exit status 0 with errors, or not 0 without");

  const bool has_cod = fs.files.count(base + ".cod") != 0;
  check(has_cod == (errors == 0), "code file written after an error, or missing after success");
  check(fs.files.count(base + ".log") != 0, "no log file");

  // The warning count only when there was a warning.
  const std::string summary = "\n  error(s):   " + std::to_string(errors) + "\n" +
                              (warnings > 0 ? "  warning(s): " + std::to_string(warnings) + "\n" : "") + "\n";
  const std::string& con = console.str();
  check(con.size() >= summary.size() &&
            con.compare(con.size() - summary.size(), summary.size(), summary) == 0,
        "console does not end with the error count");

  // In memory every report has a headline and reaches the console: the
  // console's lines that start with "#" are the headlines #1 .. #errors of
  // the errors and #1 .. #warnings of the warnings, each in order and
  // followed by its message from the table. (A report's text
  // can hold a line break from the escape \n of a string; sources that can
  // make one are left out of this check.)
  bool single_line_texts = true;
  for (const auto& src : sources) single_line_texts = single_line_texts && !may_hold_line_break(src.second);
  check(!single_line_texts || con.find("\nerror number > ") == std::string::npos,
        "report with an unknown message number");
  int seen = 0, seen_warnings = 0;
  for (size_t at = 0; single_line_texts && at < con.size();) {
    size_t end = con.find('\n', at);
    if (end == std::string::npos) end = con.size();
    if (con[at] == '#') {
      const size_t blank = con.find(' ', at);
      const bool warning = blank != std::string::npos && con.compare(blank, 9, " warning(") == 0;
      const std::string head = warning ? "#" + std::to_string(++seen_warnings) + " warning("
                                       : "#" + std::to_string(++seen) + " error(";
      check(con.compare(at, head.size(), head) == 0, "headlines not numbered 1, 2, 3, ...");
      const int number = std::atoi(con.c_str() + at + head.size());
      check(number >= 0 && number <= vorn::kLastMessage, "message number out of range");
      check(warning == vorn::is_warning(number), "a warning's headline on an error, or the other way");
      const std::string msg = std::string("\n  ") + vorn::message_text(number) + "\n";
      check(con.compare(end, msg.size(), msg) == 0, "headline not followed by its message");
    }
    at = end + 1;
  }
  check(!single_line_texts || seen == errors, "number of reports is not the error count");
  check(!single_line_texts || seen_warnings == warnings, "number of warnings is not the warning count");

  for (const auto& [name, text] : sources) {
    auto it = fs.files.find(name);
    check(it != fs.files.end() && it->second == text, "a source file was changed");
  }
  for (const auto& [name, text] : fs.files) {
    check(name.find(".tmp") == std::string::npos, "temporary file left behind");
  }
}

}  // namespace vorn_fuzz
