// One assembly run: the command line, the output names, the log file, the
// two passes (in this thread or on workers), the code file and the summary.
//
// All state of a run lives in one Assembler object, so tests, the fuzzer and
// the benchmarks can run any number of assemblies in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debuginfo/collector.h"
#include "diag/diagnostics.h"
#include "driver/line_assembler.h"
#include "driver/pass1_products.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "io/source_reader.h"
#include "output/code_store.h"
#include "output/listing.h"
#include "run/options.h"

namespace vorn {

// How a run may use the machine.
struct RunSettings {
  // Worker threads for both passes and for formatting a large code file:
  // -1 one fewer than the machine has cores (at most 16, none on a single
  // core, fewer under a limit on the address space), 0 none (everything
  // runs in this thread), n > 0 at most n.
  int worker_threads = -1;
  // Lines of the main source per part of the second pass, and instruction
  // lines per batch of the first.
  uint32_t part_lines = 4096;
  // The most code blocks of 256 bytes the code store may hold.
  size_t max_code_blocks = CodeStore::kDefaultMaxBlocks;
  // The most lines macro expansions and repetitions may produce in the
  // first pass (error 163 past it); the second pass, which runs only after
  // a clean first one, produces the same lines. Fuzzers lower it.
  uint64_t max_expanded_lines = 10000000;
};

// How the last run used the worker threads.
struct RunFacts {
  int32_t errors = 0;          // errors reported
  bool pass1_workers = false;  // the first pass ran as a trial on workers
  bool pass1_rerun = false;    // and had to run again in one thread
  uint32_t pass2_parts = 0;    // parts committed (0: the second pass ran in one thread)
  uint32_t pass2_redone = 0;   // parts assembled again from another start
};

class Assembler {
 public:
  // `errors` is standard error: usage errors and the one-line reports of
  // --diagnostics=gnu go there (to the console when it is null).
  Assembler(FileSystem& fs, OutBuf& console, OutBuf* errors = nullptr)
      : fs_(fs), console_(console), errors_(errors ? *errors : console) {}

  // The whole program: banner, argument check, passes, code file, summary.
  // Returns the exit status.
  int main(int argc, const char* const* argv);
  // main() with the one argument `path`.
  int run_source(const std::string& path);

  RunSettings settings;
  const RunFacts& facts() const { return facts_; }

  // The name of an output file of `source`: the path up to the last "." of
  // its last component (a dot that starts the component does not count),
  // then `extension`.
  static std::string output_name(const std::string& source, const char* extension);

 private:
  void print_banner();
  // The file names of the run from the source and the options.
  void name_outputs();
  void write_dependencies(Diagnostics& diag);
  // Opens the main source for a pass; null (after the report, when `diag`
  // is given) when it cannot be read.
  std::unique_ptr<SourceReader> open_source(Diagnostics* diag);
  RunSetup run_setup() const;
  void first_pass(Diagnostics& diag, OutBuf& log, std::unique_ptr<SourceReader> reader);
  void second_pass(Diagnostics& diag, OutBuf& log);
  void code_file(Diagnostics& diag);
  // The debug-info file and the memory map, written to temporaries that
  // finish_outputs puts in place with the code file.
  struct PendingOutput {
    std::string name;
    std::string temp;
    std::unique_ptr<OutBuf> out;
  };
  void start_digests();
  void start_debug_outputs(Diagnostics& diag);
  void finish_debug_outputs(Diagnostics& diag);
  bool open_output(Diagnostics& diag, const std::string& name, PendingOutput& output);
  void drop_output(PendingOutput& output);
  void finish_outputs(Diagnostics& diag, std::unique_ptr<OutBuf> log, const std::string& log_temp);
  void out_of_memory(Diagnostics& diag);
  bool workers_pay_in_first_pass(const SourceReader& source) const;

  FileSystem& fs_;
  OutBuf& console_;
  OutBuf& errors_;
  Options options_;
  SymbolTable predefined_;            // the -D constants
  std::string source_;
  std::string dependency_file_;
  std::vector<std::string> outputs_;  // the log and the code file
  std::string code_temp_;             // the code file, written, not yet in place
  std::string debug_file_;            // the debug-info file (empty: none)
  std::string map_file_;              // the memory map (empty: none)
  PendingOutput debug_output_, map_output_;  // written, not yet in place
  std::future<void> debug_task_;     // fills them
  std::unique_ptr<DebugCollector> collector_;  // with -g, --debug-info or --map
  // The SHA-256 of each file the first pass read, by name, worked out on
  // a thread of its own during the second pass.
  std::future<std::map<std::string, std::string>> digests_;
  Pass1Products products_;
  CodeStore code_;
  Statistics stats_;
  RunFacts facts_;
};

}  // namespace vorn
