// The passes on worker threads.
//
// First pass: this thread reads the source and carries out every line that
// changes the assembly state (labels, directives); instruction lines, which
// in the first pass only move the location by one word (or two bytes) and
// may have something to report, are deferred (InstructionDeferral) and go
// in batches to the workers, whose InstructionChecker scans, parses and
// format-checks them as the line assembler would. The warnings this
// thread's lines give are kept in order and handed on at the end; if a
// deferred line has anything to report, or a line an error, the trial is
// dropped and the caller runs the first pass again in one thread, so that
// reports come out in order; a source without errors (the case that
// matters for speed) never pays for it.
//
// Second pass: the source is cut at the checkpoints the first pass noted
// into parts, and worker threads assemble the parts at once, each from the
// state the first pass saw at its start. A part keeps one event per line
// (its listing text, its code effect, its origin) and its reports in order
// between them; this thread prints and performs them part after part, so the
// log, the console and the code file come out byte for byte as a run
// through the source from the start produces them. A part is committed only
// if the state it started from is the state the previous part ended with;
// otherwise (an origin given by a symbol defined further down can make the
// second pass see other values than the first) it is assembled again here,
// from the true state, and so is every part after it.
//
// Code file: large files are formatted by several threads, a round of
// consecutive units at a time, and written in order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "debuginfo/collector.h"
#include "diag/diagnostics.h"
#include "driver/line_assembler.h"
#include "driver/location.h"
#include "driver/pass1_products.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "io/source_reader.h"
#include "output/code_file.h"
#include "output/code_store.h"
#include "output/listing.h"

namespace vorn {

// The fewest parts (or batches) worth starting worker threads for.
inline constexpr size_t kMinParts = 5;

// The first pass with instruction lines checked on `workers` threads, over
// `source` (named `name`, opened and primed), with the symbols `predefined`
// defined before its first line and what `run` sets for every pass (see
// RunSetup). The products when no error was reported and no deferred line
// had anything to report, after the warnings of the pass (kept only when
// `keep_warnings`; otherwise any warning drops the trial) have gone to
// `reports` in order; nothing otherwise (nothing went to `reports` then).
std::optional<Pass1Products> first_pass_on_workers(FileSystem& fs, std::unique_ptr<SourceReader> source,
                                                   const std::string& name, uint32_t part_lines, int workers,
                                                   const RunSetup& run, const SymbolTable& predefined,
                                                   ReportSink& reports, bool keep_warnings);

struct SecondPassResult {
  Statistics stats;
  uint32_t parts = 0;   // parts committed
  uint32_t redone = 0;  // parts this thread assembled again from another start
};

// The second pass over the parts the checkpoints of `products` give.
// Listing text goes to `log`, reports to `diag`, code to `code`, and, when
// `debug` is given, the debug information of each part's lines to `debug`,
// part after part; `run` as for the first pass.
SecondPassResult second_pass_on_workers(FileSystem& fs, SourceReader& source, const std::string& name,
                                        const Pass1Products& products, CodeStore& code, Diagnostics& diag,
                                        OutBuf& log, int workers, const RunSetup& run,
                                        DebugCollector* debug = nullptr);

// Writes the code file's units to `out` with up to `threads` helper threads;
// false when a write or the close failed.
bool write_code_file(const CodeFileUnits& units, OutBuf& out, int threads);

}  // namespace vorn
