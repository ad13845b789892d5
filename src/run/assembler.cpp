#include "run/assembler.h"

#include <algorithm>
#include <new>

#include "debuginfo/debug_file.h"
#include "debuginfo/memory_map.h"
#include "diag/messages.h"
#include "io/sha256.h"
#include "driver/line_assembler.h"
#include "driver/statement_sinks.h"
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

bool Assembler::workers_pay_in_first_pass(const SourceReader& source) const {
  if (worker_count(settings.worker_threads) == 0) return false;
  const int64_t size = source.size();
  return size >= 0 && static_cast<uint64_t>(size) >= kMinParts * std::max<uint32_t>(settings.part_lines, 1) *
                                                          kShortLineBytes;
}

// What every pass of this run shares.
RunSetup Assembler::run_setup() const {
  RunSetup run;
  run.outputs = &outputs_;
  run.include_dirs = &options_.include_dirs;
  run.max_expanded_lines = settings.max_expanded_lines;
  return run;
}

void Assembler::first_pass(Diagnostics& diag, OutBuf& log, std::unique_ptr<SourceReader> reader) {
  if (!options_.quiet) console_.printf("  - pass %d\n", 1);
  if (workers_pay_in_first_pass(*reader)) {
    facts_.pass1_workers = true;
    auto trial = first_pass_on_workers(fs_, std::move(reader), source_, settings.part_lines,
                                       worker_count(settings.worker_threads), run_setup(), predefined_);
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
  products_.symbols = predefined_;
  LineAssembler core(fs_, diag);
  core.begin(FirstPass{&products_, std::max<uint32_t>(settings.part_lines, 1)}, run_setup(), std::move(reader),
             source_, PassState{});
  core.run();
  log.put('\n');  // the end of the source
}

void Assembler::second_pass(Diagnostics& diag, OutBuf& log) {
  auto reader = open_source(&diag);
  if (!reader) return;
  if (!options_.quiet) console_.printf("  - pass %d\n", 2);
  log.write(" - Assembler Listing\n\n");
  code_.start();
  if (!debug_file_.empty() || !map_file_.empty()) {
    collector_ = std::make_unique<DebugCollector>();
    collector_->main_source(source_);
  }
  const int workers = worker_count(settings.worker_threads);
  // With a limit on the errors the pass stops at a line only a run through
  // the source in order can tell.
  const bool parallel =
      workers > 0 && products_.checkpoints.size() + 1 >= kMinParts && !options_.max_errors.has_value();
  if (parallel) {
    SecondPassResult r = second_pass_on_workers(fs_, *reader, source_, products_, code_, diag, log, workers,
                                                run_setup(), collector_.get());
    stats_ = r.stats;
    facts_.pass2_parts = r.parts;
    facts_.pass2_redone = r.redone;
  } else {
    CodeWriter code(code_, diag);
    ListingWriter listing(log);
    DebugRecord record;  // after the code, so that it sees the region an origin opened
    StatementFanout plain{&code, &listing};
    StatementFanout with_debug{&code, &listing, &record};
    SecondPass pass = SecondPass::over(products_, plain);
    if (collector_) {
      record.watch(code_);
      pass.statements = &with_debug;
      pass.definitions = &record;
    }
    LineAssembler core(fs_, diag);
    core.begin(pass, run_setup(), std::move(reader), source_, PassState{});
    core.run();
    stats_ = core.statistics();
    if (collector_) collector_->append(record, record.watched_regions());
  }
  log.put('\n');  // the end of the source
}

// Writes the code file to a temporary beside its name; it replaces an
// earlier code file only at the very end of the run (finish_outputs), once
// the log is complete.
void Assembler::code_file(Diagnostics& diag) {
  const std::string& name = outputs_[1];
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
  if (!written) {
    fs_.remove(temp);
    console_.put('\n');
    diag.report(msg_cod_write, name.c_str(), kRunError);
    return;
  }
  code_temp_ = temp;
}

namespace {

// The SHA-256 of a file as it is now; empty when it cannot be read.
std::string file_digest(FileSystem& fs, const std::string& path) {
  std::unique_ptr<SourceStream> in = fs.open_read(path);
  if (!in) return {};
  Sha256 h;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const long n = in->read(buf.data(), buf.size());
    if (n < 0) return {};
    if (n == 0) break;
    h.update(buf.data(), static_cast<size_t>(n));
  }
  return h.hex_digest();
}

}  // namespace

void Assembler::start_digests() {
  if (debug_file_.empty()) return;
  std::vector<std::string> files = {source_};
  for (const std::string& inc : products_.included)
    if (std::find(files.begin(), files.end(), inc) == files.end()) files.push_back(inc);
  auto work = [&fs = fs_, files = std::move(files)] {
    std::map<std::string, std::string> digests;
    for (const std::string& f : files) digests[f] = file_digest(fs, f);
    return digests;
  };
  try {
    digests_ = std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    // No thread to be had: worked out here.
    std::promise<std::map<std::string, std::string>> here;
    here.set_value(work());
    digests_ = here.get_future();
  }
}

// Opens a temporary beside `name` for an output that goes with the code
// file; false after the report when it cannot (or would replace a source).
bool Assembler::open_output(Diagnostics& diag, const std::string& name, PendingOutput& output) {
  bool clobbers = name == source_ || fs_.same_file(name, source_);
  for (const std::string& inc : products_.included) clobbers = clobbers || fs_.same_file(name, inc);
  if (clobbers) {
    console_.put('\n');
    diag.report(msg_overwrite, name.c_str(), kRunError);
    return false;
  }
  output.name = name;
  output.out = fs_.open_temp(name, output.temp);
  if (!output.out) {
    console_.put('\n');
    diag.report(msg_cod_open, name.c_str(), kRunError);
    return false;
  }
  return true;
}

void Assembler::drop_output(PendingOutput& output) {
  output.out.reset();
  if (!output.temp.empty()) fs_.remove(output.temp);
  output = PendingOutput{};
}

// The debug-info file and the map: their temporaries are opened here, and
// a thread of their own fills them while this one writes the code file.
void Assembler::start_debug_outputs(Diagnostics& diag) {
  // The digests are read from the file system, which the outputs are
  // about to change.
  if (digests_.valid()) digests_.wait();
  std::shared_ptr<DebugCollector> collector(std::move(collector_));
  if ((!debug_file_.empty() && !open_output(diag, debug_file_, debug_output_)) ||
      (!map_file_.empty() && !open_output(diag, map_file_, map_output_))) {
    drop_output(debug_output_);
    drop_output(map_output_);
    return;
  }
  std::map<std::string, std::string> digests;
  if (digests_.valid()) digests = digests_.get();
  auto work = [this, collector, digests = std::move(digests)] {
    DebugInfo info = collector->finish(code_, predefined_, products_.macros);
    for (DebugInfo::File& f : info.files) {
      auto at = digests.find(f.path);
      if (at != digests.end()) f.sha256 = at->second;
    }
    if (debug_output_.out) {
      write_debug_file(info, outputs_[1], *debug_output_.out, worker_count(settings.worker_threads));
    }
   if (map_output_.out) write_memory_map(info, *map_output_.out);
  };
  try {
    debug_task_ = std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    work();
  }
}

// Waits for the debug outputs and closes them. Each output goes with the
// others: without the code file they are not kept, and without them
// neither is the code file.
void Assembler::finish_debug_outputs(Diagnostics& diag) {
  if (debug_task_.valid()) debug_task_.get();
  bool ok = true;
  for (PendingOutput* o : {&debug_output_, &map_output_}) {
    if (!o->out) continue;
    const bool written = o->out->close();
    o->out.reset();
    if (!written) {
      console_.put('\n');
      diag.report(msg_cod_write, o->name.c_str(), kRunError);
      ok = false;
    }
  }
  if (ok && !code_temp_.empty()) return;
  drop_output(debug_output_);
  drop_output(map_output_);
  if (!code_temp_.empty()) fs_.remove(code_temp_);
  code_temp_.clear();
}

// The end of a run: the log is closed and put in place (as far as it got,
// whatever the outcome), and only then, if the log is whole, the code file.
void Assembler::finish_outputs(Diagnostics& diag, std::unique_ptr<OutBuf> log, const std::string& log_temp) {
  bool log_whole = true;
  if (log) {
    diag.set_log(nullptr);
    log_whole = log->close();
    log.reset();
    if (!fs_.rename_over(log_temp, outputs_[0])) {
      fs_.remove(log_temp);
      log_whole = false;
    }
    if (!log_whole) {
      console_.put('\n');
      diag.report(msg_log_write, outputs_[0].c_str(), kConsoleError);
    }
  }
  if (code_temp_.empty()) return;
  bool placed = false;
  if (!log_whole) {
    fs_.remove(code_temp_);  // the earlier code file stays as it was
  } else if (!fs_.rename_over(code_temp_, outputs_[1])) {
    fs_.remove(code_temp_);
    console_.put('\n');
    diag.report(msg_cod_write, outputs_[1].c_str(), kRunError);
  } else {
    placed = true;
    if (options_.make_dependencies) write_dependencies(diag);
  }
  code_temp_.clear();
  // The debug-info file and the map go with the code file.
  for (PendingOutput* o : {&debug_output_, &map_output_}) {
    if (o->temp.empty()) continue;
    if (!placed) {
      drop_output(*o);
    } else if (!fs_.rename_over(o->temp, o->name)) {
      drop_output(*o);
      console_.put('\n');
      diag.report(msg_cod_write, o->name.c_str(), kRunError);
    }
    *o = PendingOutput{};
  }
}

namespace {

// A file name as make reads it in a rule.
std::string make_quoted(const std::string& name) {
  std::string q;
  for (char c : name) {
    if (c == '$') {
      q += "$$";
    } else {
      if (c == ' ' || c == '\t' || c == '#' || c == ':' || c == '\\') q += '\\';
      q += c;
    }
  }
  return q;
}

}  // namespace

// The make dependency file: the code file and the log depend on the source
// and every file it included; each include also gets an empty rule, so that
// make does not stop when one is deleted. Written through a temporary.
void Assembler::write_dependencies(Diagnostics& diag) {
  std::vector<std::string> includes;
  for (const std::string& inc : products_.included)
    if (std::find(includes.begin(), includes.end(), inc) == includes.end()) includes.push_back(inc);
  std::string text = make_quoted(outputs_[1]);
  text.append(" ").append(make_quoted(outputs_[0])).append(": ").append(make_quoted(source_));
  for (const std::string& inc : includes) text.append(" ").append(make_quoted(inc));
  text.append("\n");
  for (const std::string& inc : includes) text.append("\n").append(make_quoted(inc)).append(":\n");
  std::string temp;
  std::unique_ptr<OutBuf> out = fs_.open_temp(dependency_file_, temp);
  bool ok = out != nullptr;
  if (out) {
    out->write(text);
    ok = out->close();
    out.reset();
    if (!ok || !fs_.rename_over(temp, dependency_file_)) {
      fs_.remove(temp);
      ok = false;
    }
  }
  if (!ok) {
    console_.put('\n');
    diag.report(msg_cod_write, dependency_file_.c_str(), kRunError);
  }
}

void Assembler::name_outputs() {
  const std::string code = options_.code_file ? *options_.code_file : output_name(source_, ".cod");
  const std::string log =
      options_.log_file ? *options_.log_file : output_name(options_.code_file ? code : source_, ".log");
  outputs_ = {log, code};
  dependency_file_ = options_.dependency_file ? *options_.dependency_file : output_name(code, ".d");
  debug_file_.clear();
  map_file_.clear();
  if (options_.debug_info) debug_file_ = options_.debug_file ? *options_.debug_file : output_name(code, ".dbg.json");
  if (options_.map_file) map_file_ = *options_.map_file;
  // An include may not read them either.
  if (!debug_file_.empty()) outputs_.push_back(debug_file_);
  if (!map_file_.empty()) outputs_.push_back(map_file_);
}

// Memory ran out (outside the code store, which reports on its own): what
// the run holds is given back first, so that the report itself finds the
// little memory it needs; no code file is written and an earlier one stays.
void Assembler::out_of_memory(Diagnostics& diag) {
  products_ = Pass1Products{};
  code_.clear();
  collector_.reset();
  if (digests_.valid()) digests_.wait();
  if (debug_task_.valid()) debug_task_.wait();
  drop_output(debug_output_);
  drop_output(map_output_);
  if (!code_temp_.empty()) fs_.remove(code_temp_);
  code_temp_.clear();
  try {
    console_.put('\n');
    diag.report(msg_out_of_memory, nullptr, kConsoleError);
  } catch (const std::bad_alloc&) {
    // Not even that: the bare message, straight to the console.
    console_.flush();
    static constexpr char kText[] = "\n  out of memory\n\n";
    std::fwrite(kText, 1, sizeof kText - 1, stdout);
    diag.set_errors(diag.errors() + 1);
  }
}

int Assembler::main(int argc, const char* const* argv) {
  Diagnostics diag(&console_, nullptr);
  facts_ = RunFacts{};
  stats_ = Statistics{};
  collector_.reset();
  digests_ = {};
  ParsedCommandLine command = parse_command_line(argc, argv);
  options_ = command.options;
  if (!command.usage_error.empty()) {
    errors_.write("vornasm: " + command.usage_error + "\n" + kUsageLine + "\n");
    errors_.flush();
    return 1;
  }
  if (options_.help) {
    console_.write(kHelpText);
    console_.flush();
    return 0;
  }
  if (options_.version) {
    console_.write("vornasm 0.9\nRev. 0.9\n");
    console_.flush();
    return 0;
  }
  if (options_.gnu_diagnostics) diag.set_one_line_output(&errors_);
  if (options_.max_errors) diag.set_error_limit(*options_.max_errors);
  if (!options_.quiet) print_banner();
  if (options_.sources.size() != 1) {
    diag.report(msg_arguments, nullptr, kConsoleError);
    console_.flush();
    errors_.flush();
    facts_.errors = diag.errors();
    return 1;
  }
  source_ = options_.sources[0];
  predefined_.clear();
  for (const CommandLineConstant& c : options_.constants) {
    auto [s, created] = predefined_.define(c.name);
    if (!created) continue;  // the first -D of a name stands
    s->kind = kConstant;
    s->section = 0;
    s->value = static_cast<uint32_t>(c.value);
  }
  code_.set_max_blocks(settings.max_code_blocks);
  name_outputs();
  // The debug-info file and the map must not take the place of another
  // output (the log, the code file, the dependency file, each other).
  {
    std::vector<std::string> named = outputs_;
    if (options_.make_dependencies) named.push_back(dependency_file_);
    for (size_t i = 2; i < outputs_.size(); ++i) {
      for (size_t j = 0; j < named.size(); ++j) {
        if (j == i || (j < i && j >= 2)) continue;
        if (named[j] == outputs_[i] || fs_.same_file(named[j], outputs_[i])) {
          errors_.write("vornasm: " + outputs_[i] + " would be written twice\n" + kUsageLine + "\n");
          errors_.flush();
          console_.flush();
          return 1;
        }
      }
    }
  }
  const std::string& log_name = outputs_[0];
  std::unique_ptr<OutBuf> log;
  std::string log_temp;
  std::unique_ptr<SourceReader> reader;
  if (fs_.same_file(log_name, source_)) {
    // Writing the log would replace the source.
    diag.report(msg_overwrite, log_name.c_str(), kConsoleError);
  } else if (!(reader = open_source(&diag))) {
    // Nothing to assemble: no log is written, and an earlier one stays.
    console_.put('\n');
  } else {
    // The log is written beside its name and put in place at the end, so
    // that opening it truncates nothing a source reads.
    log = fs_.open_temp(log_name, log_temp);
    if (!log) diag.report(msg_log_open, nullptr, kLogOpenError);
  }
  if (diag.clean()) {
    diag.set_log(log.get());
    try {
      first_pass(diag, *log, std::move(reader));
      if (diag.clean()) {
        start_digests();
        second_pass(diag, *log);
        log->put('\n');
      }
      console_.put('\n');
      if (diag.clean()) {
        console_.write("  - writing code file");
        if (collector_) start_debug_outputs(diag);
        if (diag.clean()) code_file(diag);
       
        finish_debug_outputs(diag);
      }
      list_labels(*log, products_.symbols);
      print_statistics(*log, stats_, products_.symbols.symbols());
    } catch (const std::bad_alloc&) {
      out_of_memory(diag);
    }
  }
 finish_outputs(diag, std::move(log), log_temp);
  if (diag.errors() == 0) {
    console_.write("\n  - Assembler Statistics:\n");
    console_.printf("    text size [20-bit words]:     %ld\n", static_cast<long>(stats_.text_words));
    console_.printf("    data size [bytes]:            %ld\n\n", static_cast<long>(stats_.data_bytes));
  }
  if (diag.stop_requested()) console_.printf("\n  - stopped after %d errors (--max-errors)\n", diag.errors());
  console_.printf("\n  error(s):   %d\n\n", diag.errors());
  console_.flush();
  errors_.flush();
  facts_.errors = diag.errors();
  // An exit status keeps 8 bits: 256 errors must not read as success.
  return std::min<int32_t>(diag.errors(), 255);
}

}  // namespace vorn
