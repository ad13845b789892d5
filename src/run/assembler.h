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
#include <utility>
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
  // The most reports on lines that expansions produced (error 172 past it).
  uint32_t max_expansion_reports = 10000;
  // The first pass keeps the words of the instruction lines it can already
  // encode, and the second pass takes them instead of assembling those
  // lines again. Off, every line is assembled in both passes: the outputs
  // are the same (the tests and the fuzzer compare both).
  bool keep_words = true;
  // Every report carries what the machine channels add to it (its detail)
  // even when no such channel is on: for a report observer that shows the
  // reports itself.
  bool explain = false;
};

// How the last run used the worker threads.
struct RunFacts {
  int32_t errors = 0;          // errors reported
  int32_t warnings = 0;        // warnings reported
  bool pass1_workers = false;  // the first pass ran as a trial on workers
  bool pass1_rerun = false;    // and had to run again in one thread
  uint32_t pass2_parts = 0;    // parts committed (0: the second pass ran in one thread)
  uint32_t pass2_redone = 0;   // parts assembled again from another start
  bool lines_left = false;     // the error limit stopped a pass with lines still unread
};

// An output file of the run. Every output is written to a temporary beside
// its name, and all of them are put in place together at the end of the
// run, the code file last.
struct OutputFile {
  const char* role = "";  // "log file", "code file", ...: how reports name it
  std::string name;
  int open_message = 0;   // reported when it cannot be created
  int write_message = 0;  // reported when writing it fails
  std::string temp;       // the temporary written completely (empty: none)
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
  // Every report of a run is also handed to this sink, as it is printed
  // (null: to none). The language server shows them in the editor.
  ReportSink* report_observer = nullptr;
  // What the first pass of the last run produced (symbols, macros, the
  // files it included) and the options it ran with.
  const Pass1Products& products() const { return products_; }
  const Options& options() const { return options_; }

  // The name of an output file of `source`: the path up to the last "." of
  // its last component (a dot that starts the component does not count),
  // then `extension`.
  static std::string output_name(const std::string& source, const char* extension);

 private:
  void print_banner();
  // The file names of the run from the source and the options.
  void name_outputs();
  // The name of every input and output clashes with none of the others,
  // nor leads to the same file; the first clash as a usage error, or "".
  std::string output_clash(const std::vector<std::pair<const char*, std::string>>& inputs);
  // The file names the dependency file cannot hold; a usage error, or "".
  std::string unwritable_dependency() const;
  // Writes one output to a temporary beside its name by `body`; false
  // (after the report) when it cannot be created or written.
  bool write_output(Diagnostics& diag, OutputFile& output, const std::function<bool(OutBuf&)>& body);
  // Puts every output written in place, or, when any of them failed, none.
  void commit_outputs(Diagnostics& diag, std::unique_ptr<OutBuf> log, const std::string& log_temp);
  void drop_temporaries();
  OutputFile* output(const char* role);
  void write_dependencies(Diagnostics& diag);
  // Opens the main source for a pass; null (after the report, when `diag`
  // is given) when it cannot be read.
  std::unique_ptr<SourceReader> open_source(Diagnostics* diag);
  RunSetup run_setup() const;
  void first_pass(Diagnostics& diag, OutBuf& log, std::unique_ptr<SourceReader> reader);
  void second_pass(Diagnostics& diag, OutBuf& log);
  void code_file(Diagnostics& diag);
  // The debug-info file and the memory map: the SHA-256 of the sources
  // worked out during the second pass; their temporaries opened and filled
  // by a thread of their own while the code file is written, then closed.
  void start_digests();
  void start_debug_outputs(Diagnostics& diag);
  void finish_debug_outputs(Diagnostics& diag);
  void out_of_memory(Diagnostics& diag);
  bool workers_pay_in_first_pass(SourceReader& source) const;

  FileSystem& fs_;
  OutBuf& console_;
  OutBuf& errors_;
  Options options_;
  SymbolTable predefined_;            // the -D constants
  std::string source_;
  // The outputs in the order they are put in place: the log first, the
  // code file last.
  std::vector<OutputFile> outputs_;
  std::vector<std::string> output_names_;  // their names, which no include may open
  bool output_failed_ = false;             // an output could not be written
  // With -g, --debug-info or --map: what the second pass tells about its
  // lines, the digests of the sources, and the debug outputs being
  // written (their temporaries become the outputs' once closed).
  std::unique_ptr<DebugCollector> collector_;
  std::future<std::map<std::string, std::string>> digests_;
  struct PendingOutput {
    OutputFile* file = nullptr;
    std::string temp;
    std::unique_ptr<OutBuf> out;
  };
  PendingOutput debug_output_, map_output_;
  std::future<void> debug_task_;
  Pass1Products products_;
  CodeStore code_;
  Statistics stats_;
  RunFacts facts_;
};

}  // namespace vorn
