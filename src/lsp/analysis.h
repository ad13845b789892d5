// One analysis of a main source: the run of the assembler exactly as the
// command line makes it (its reports), and what the language server needs
// to know beyond the reports, taken from the assembler's own passes: where
// each symbol was defined, the instruction set, section and address of
// every line read, and (on demand) the words of the second pass.
//
// This is the server's one coupling to the driver: the line steps of
// LineAssembler (next_line, finish_line, location, file) and the products
// of the run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "diag/report_detail.h"
#include "driver/location.h"
#include "driver/pass1_products.h"
#include "lsp/overlay_fs.h"
#include "run/options.h"

namespace vorn::lsp {

// A report of the run, with its texts copied out of the run.
struct CollectedReport {
  std::string file;       // as the run named it; empty: no place in the source
  uint32_t line = 0;      // 1 = the first line; 0: none
  int column = 0;         // 1 = the first byte; 0: none known
  int end_column = 0;     // just past what the report is about; 0: not known
  int number = 0;
  bool error = true;      // an error (else a warning)
  std::string message;    // the message as the machine channels give it
  std::string text;       // its text, when present
  bool has_text = false;
  // The notes of the machine channels, with places of their own (the
  // expansion and include chain, an earlier report that explains this one).
  std::vector<ReportNote> notes;
  // The names the user may have meant, closest first.
  std::vector<std::string> suggestions;
};

// A line of a file as the first pass read it (the lines an expansion
// produced count as the line of the invocation).
struct LineFacts {
  InstructionSet isa = InstructionSet::base;  // in force when the line was read
  Section section = Section::text;
  uint32_t address = 0;        // of the section in force, before the line
  uint32_t visit = 0;          // the order in which the pass read it
  int32_t local_counts[10] = {};  // local-label definitions made up to and including the line
  bool expansion = false;      // the line is an invocation or repetition that produced lines
};

// What the second pass made of a line.
struct LineCode {
  uint32_t address = 0;       // text address of the first word
  uint32_t first_word = 0;
  uint32_t words = 0;         // text words the line (and its expansion) produced
  uint32_t data_bytes = 0;
};

struct SymbolPlace {
  std::string file;  // normal path; empty: defined on the command line
  uint32_t line = 0;
};

// A line that gave a variable (.assign) a new value, in the order the
// first pass read the lines (`visit` as in LineFacts: for a line an
// expansion produced, that of the file line that started it).
struct VariableAssignment {
  std::string file;  // normal path; a line an expansion produced: where it is written in the body
  uint32_t line = 0;
  uint32_t visit = 0;
  int32_t value = 0;
  // A line an expansion produced: the file line that started the expansion
  // (the outermost one); line 0 for a line of a file.
  std::string via_file;
  uint32_t via_line = 0;
  uint32_t step = 0;  // the lines the pass had read before it, expanded lines too
};

// A line of a macro body or repetition as expansions produced it: the first
// time (the lines the pass had read before it, and the file line that
// started that expansion), and how many times.
struct ExpandedLine {
  uint32_t step = 0;
  std::string via_file;
  uint32_t via_line = 0;
  uint32_t times = 0;
};

class Analysis {
 public:
  std::string main;                 // normal path
  std::vector<std::string> args;    // the options of the run
  std::vector<CollectedReport> reports;
  int status = 0;                   // the exit status the command line would give
  bool reached_second_pass = false;
  Options options;
  Pass1Products products;           // of the run
  // Normal paths of the main source and every source file it included, in
  // the order first read; the files .incbin read are apart (no source lines).
  std::vector<std::string> files;
  std::vector<std::string> binaries;
  // By normal path, by line number.
  std::map<std::string, std::map<uint32_t, LineFacts>> lines;
  // Every symbol as the first pass defined it (global labels, local labels
  // under their generated names, constants), and where, by name.
  SymbolTable symbols;
  std::unordered_map<std::string, SymbolPlace> symbol_places;
  // Local label definitions by digit, in order: the place of definition n.
  std::vector<SymbolPlace> local_definitions[10];
  // The variables by name: each line that changed its value, in order.
  std::unordered_map<std::string, std::vector<VariableAssignment>> variables;
  // The body lines that expansions produced, by normal path, by line number.
  std::map<std::string, std::map<uint32_t, ExpandedLine>> expanded;

  // The code of each line of the second pass (empty when the run did not
  // reach the second pass). analyse() makes it before it returns; computed
  // here when not yet made.
  const std::map<std::string, std::map<uint32_t, LineCode>>& code(FileSystem& fs);
  bool has_code() const { return code_.has_value(); }
  void set_code(std::map<std::string, std::map<uint32_t, LineCode>> code) { code_ = std::move(code); }
  // The second pass replayed through `fs` for the code of each line.
  std::map<std::string, std::map<uint32_t, LineCode>> replay_second_pass(FileSystem& fs) const;

  bool reads(const std::string& path) const;
  bool reads_binary(const std::string& path) const;
  // The assignment of variable `name` in force before line `line` (1-based)
  // of `path` is read (that line's own when `own_line`), or null. For a
  // body line that expansions produced: as the first expansion reads it
  // (that expansion's own assignment on the line when `own_line`).
  const VariableAssignment* assignment_at(const std::string& name, const std::string& path, uint32_t line,
                                          bool own_line) const;
  const LineFacts* facts(const std::string& path, uint32_t line) const;
  const ExpandedLine* expanded_line(const std::string& path, uint32_t line) const;

 private:
  std::optional<std::map<std::string, std::map<uint32_t, LineCode>>> code_;
};

// Assembles `main` through `fs` with the command-line options `args`, as
// `vornasm ARGS -- MAIN` would (with at most `worker_threads` worker
// threads, -1 as many as pay), and replays its first pass for the facts.
std::unique_ptr<Analysis> analyse(OverlayFileSystem& fs, const std::string& main, const std::vector<std::string>& args,
                                  int worker_threads = -1);

}  // namespace vorn::lsp
