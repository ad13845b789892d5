#include "run/assembler.h"

#include <algorithm>
#include <new>

#include "diag/messages.h"
#include "driver/line_assembler.h"
#include "io/source_reader.h"
#include "output/code_file.h"
#include "threads/parallel.h"
#include "threads/worker_pool.h"

namespace vorn {

namespace {

// About the shortest a line of a program is: a source of fewer bytes than
// kMinParts parts of such lines is assembled in one thread.
constexpr uint64_t kShortLineBytes = 16;

}  // namespace

int Assembler::run_source(const std::string& path) {
  const char* argv[] = {"vornasm", path.c_str(), nullptr};
  return main(2, argv);
}

void Assembler::print_banner() {
  console_.write("\n");
  console_.write("                 Vorn Assembler\n");
  console_.write("                    Rev. 0.9\n");
  console_.write("      developed by the vornasm project\n");
  console_.write("      maintained by the vornasm project\n");
  console_.write("      no postal address\n");
  console_.write("\n");
}

std::string Assembler::output_name(const std::string& source, const char* extension) {
  const size_t slash = source.rfind('/');
  const size_t component = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = source.rfind('.');
  std::string base = source;
  if (dot != std::string::npos && dot > component) base = source.substr(0, dot);
  return base + extension;
}

std::unique_ptr<SourceReader> Assembler::open_source(Diagnostics* diag) {
  std::unique_ptr<SourceReader> reader;
  if (auto stream = fs_.open_read(source_)) {
    reader = std::make_unique<SourceReader>(std::move(stream), source_);
    if (!reader->prime()) reader.reset();
  }
  if (!reader && diag) diag->report(msg_source_open, source_.c_str(), kConsoleError);
  return reader;
}

bool Assembler::workers_pay_in_first_pass() const {
  if (worker_count(settings.worker_threads) == 0) return false;
  auto stream = fs_.open_read(source_);
  const int64_t size = stream ? stream->size() : -1;
  return size >= 0 && static_cast<uint64_t>(size) >= kMinParts * std::max<uint32_t>(settings.part_lines, 1) *
                                                          kShortLineBytes;
}

void Assembler::first_pass(Diagnostics& diag, OutBuf& log, std::unique_ptr<SourceReader> reader) {
  console_.printf("  - pass %d\n", 1);
  if (workers_pay_in_first_pass()) {
    facts_.pass1_workers = true;
    auto trial = first_pass_on_workers(fs_, std::move(reader), source_, settings.part_lines,
                                       worker_count(settings.worker_threads));
    if (trial) {
      products_ = std::move(*trial);
      log.put('\n');  // the end of the source
      return;
    }
    // Something was reported: the first pass runs here after all, so that
    // every report comes out in order.
    facts_.pass1_rerun = true;
    reader = open_source(&diag);
    if (!reader) return;
  }
  products_ = Pass1Products{};
  LineAssembler core(fs_, diag);
  PassSetup setup;
  setup.pass = 1;
  setup.symbols = &products_.symbols;
  setup.definitions = &products_.symbols;
  setup.products = &products_;
  setup.checkpoint_lines = std::max<uint32_t>(settings.part_lines, 1);
  core.begin(setup, std::move(reader), source_, Location{});
  core.run();
  log.put('\n');  // the end of the source
}

void Assembler::second_pass(Diagnostics& diag, OutBuf& log) {
  auto reader = open_source(&diag);
  if (!reader) return;
  console_.printf("  - pass %d\n", 2);
  log.write(" - Assembler Listing\n\n");
  code_.start();
  const int workers = worker_count(settings.worker_threads);
  bool parallel = workers > 0 && products_.checkpoints.size() + 1 >= kMinParts;
  // An included file that is the log file itself would be read while this
  // thread writes it: only a run in one thread reads it as it stands.
  const std::string log_name = output_name(source_, ".log");
  for (const std::string& name : products_.included)
    if (fs_.same_file(name, log_name)) parallel = false;
  if (parallel) {
    SecondPassResult r = second_pass_on_workers(fs_, *reader, source_, products_, code_, diag, log, workers);
    stats_ = r.stats;
    facts_.pass2_parts = r.parts;
    facts_.pass2_redone = r.redone;
  } else {
    LineAssembler core(fs_, diag);
    PassSetup setup;
    setup.pass = 2;
    setup.symbols = &products_.symbols;
    setup.code = &code_;
    setup.listing = &log;
    core.begin(setup, std::move(reader), source_, Location{});
    core.run();
    stats_ = core.statistics();
  }
  log.put('\n');  // the end of the source
}

void Assembler::code_file(Diagnostics& diag) {
  const std::string name = output_name(source_, ".cod");
  bool clobbers = fs_.same_file(name, source_);
  for (const std::string& inc : products_.included) clobbers = clobbers || fs_.same_file(name, inc);
  if (clobbers) {
    console_.put('\n');
    diag.report(msg_overwrite, name.c_str(), kRunError);
    return;
  }
  std::string temp;
  std::unique_ptr<OutBuf> out = fs_.open_temp(name, temp);
  if (!out) {
    console_.put('\n');
    diag.report(msg_cod_open, name.c_str(), kRunError);
    return;
  }
  bool written;
  try {
    written = write_code_file(CodeFileUnits(code_, products_.symbols), *out,
                              worker_count(settings.worker_threads));
  } catch (...) {
    out.reset();
    fs_.remove(temp);  // no partial file is left behind
    throw;
  }
  if (!written || !fs_.rename_over(temp, name)) {
    fs_.remove(temp);
    console_.put('\n');
    diag.report(msg_cod_write, name.c_str(), kRunError);
  }
}

int Assembler::main(int argc, const char* const* argv) {
  Diagnostics diag(&console_, nullptr);
  facts_ = RunFacts{};
  stats_ = Statistics{};
  print_banner();
  if (argc != 2) {
    diag.report(msg_arguments, nullptr, kConsoleError);
    console_.flush();
    facts_.errors = diag.errors();
    return 1;
  }
  source_ = argv[1];
  code_.set_max_blocks(settings.max_code_blocks);
  const std::string log_name = output_name(source_, ".log");
  std::unique_ptr<OutBuf> log;
  std::unique_ptr<SourceReader> reader;
  if (fs_.same_file(log_name, source_)) {
    // Opening the log would truncate the source.
    diag.report(msg_overwrite, log_name.c_str(), kConsoleError);
  } else if (!(reader = open_source(&diag))) {
    // Nothing to assemble: no log is written, and an earlier one stays.
    console_.put('\n');
  } else {
    log = fs_.open_write(log_name);
    if (!log) diag.report(msg_log_open, nullptr, kLogOpenError);
  }
  if (diag.clean()) {
    diag.set_log(log.get());
    try {
      first_pass(diag, *log, std::move(reader));
      if (diag.clean()) {
        second_pass(diag, *log);
        log->put('\n');
      }
      console_.put('\n');
      if (diag.clean()) {
        console_.write("  - writing code file");
        code_file(diag);
      }
      list_labels(*log, products_.symbols);
      print_statistics(*log, stats_, products_.symbols.symbols());
    } catch (const std::bad_alloc&) {
      // Memory ran out (outside the code store, which reports on its own):
      // the run stops with the report; no code file is written, and an
      // earlier one stays as it was.
      console_.put('\n');
      diag.report(msg_out_of_memory, nullptr, kConsoleError);
    }
  }
  if (log) {
    diag.set_log(nullptr);
    if (!log->close()) {
      console_.put('\n');
      diag.report(msg_log_write, log_name.c_str(), kConsoleError);
    }
  }
  if (diag.errors() == 0) {
    console_.write("\n  - Assembler Statistics:\n");
    console_.printf("    text size [20-bit words]:     %ld\n", static_cast<long>(stats_.text_words));
    console_.printf("    data size [bytes]:            %ld\n\n", static_cast<long>(stats_.data_bytes));
  }
  console_.printf("\n  error(s):   %d\n\n", diag.errors());
  console_.flush();
  facts_.errors = diag.errors();
  // An exit status keeps 8 bits: 256 errors must not read as success.
  return std::min<int32_t>(diag.errors(), 255);
}

}  // namespace vorn
