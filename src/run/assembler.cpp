#include "run/assembler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// Decided by the lines the source will produce: a source of kMinParts
// parts of short lines, or a smaller one that has that many lines, or whose
// macros, repetitions or includes may make them (the trial starts its
// threads only once it has a batch of lines for them).
bool Assembler::workers_pay_in_first_pass(SourceReader& source) const {
  if (worker_count(settings.worker_threads) == 0) return false;
  const uint64_t lines = kMinParts * std::max<uint32_t>(settings.part_lines, 1);
  const int64_t size = source.size();
  if (size < 0) return false;
  if (static_cast<uint64_t>(size) >= lines * kShortLineBytes) return true;
  source.read_all();  // a small source: read whole, as the trial would
  const std::string_view bytes = source.buffered();
  return static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')) >= lines || may_bring_lines(bytes);
}

// What every pass of this run shares.
RunSetup Assembler::run_setup() const {
  RunSetup run;
  run.outputs = &output_names_;
  run.include_dirs = &options_.include_dirs;
  run.max_expanded_lines = settings.max_expanded_lines;
  run.explain = options_.gnu_diagnostics || options_.json_diagnostics || settings.explain;
  run.max_expansion_reports = settings.max_expansion_reports;
  run.warnings_silenced = options_.no_warnings;
  run.predefined_symbols = static_cast<uint32_t>(predefined_.symbols());
  return run;
}

void Assembler::first_pass(Diagnostics& diag, OutBuf& log, std::unique_ptr<SourceReader> reader) {
  if (!options_.quiet) console_.printf("  - pass %d\n", 1);
  if (workers_pay_in_first_pass(*reader)) {
    facts_.pass1_workers = true;
    auto trial = first_pass_on_workers(fs_, std::move(reader), source_, settings.part_lines,
                                       worker_count(settings.worker_threads), run_setup(), predefined_, diag,
                                       !options_.max_errors.has_value());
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
  FirstPass pass{&products_, std::max<uint32_t>(settings.part_lines, 1)};
  pass.keep_words = settings.keep_words;
  core.begin(pass, run_setup(), std::move(reader), source_, PassState{});
  core.run();
  if (diag.stop_requested()) facts_.lines_left = core.lines_left();
  log.put('\n');  // the end of the source
}

void Assembler::second_pass(Diagnostics& diag, OutBuf& log) {
  auto reader = open_source(&diag);
  if (!reader) return;
  if (!options_.quiet) console_.printf("  - pass %d\n", 2);
  log.write(" - Assembler Listing\n\n");
  code_.start();
  if (output("debug-info file") || output("memory map")) {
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
    SecondPassSinks plain(code, listing);
    SecondPassSinks with_debug(code, listing, &record);
    SecondPass pass = SecondPass::over(products_, plain);
    if (collector_) {
      record.watch(code_);
      pass.statements = &with_debug;
      pass.definitions = &record;
    }
    LineAssembler core(fs_, diag);
    core.begin(pass, run_setup(), std::move(reader), source_, PassState{});
    core.run();
    if (diag.stop_requested()) facts_.lines_left = core.lines_left();
    stats_ = core.statistics();
    if (collector_) collector_->append(record, record.watched_regions());
  }
  log.put('\n');  // the end of the source
}

OutputFile* Assembler::output(const char* role) {
  for (OutputFile& o : outputs_)
    if (std::strcmp(o.role, role) == 0) return &o;
  return nullptr;
}

namespace {

// "cannot create NAME: REASON", the reason in the system's words.
std::string cannot_create(const std::string& name, int why) {
  return "cannot create " + name + ": " + std::strerror(why);
}

}  // namespace

bool Assembler::write_output(Diagnostics& diag, OutputFile& output, const std::function<bool(OutBuf&)>& body) {
  std::string temp;
  errno = 0;
  std::unique_ptr<OutBuf> out = fs_.open_temp(output.name, temp);
  if (!out) {
    const int why = errno != 0 ? errno : EIO;
    output_failed_ = true;
    console_.put('\n');
    diag.report(output.open_message, std::string_view(cannot_create(output.name, why)), kRunError);
    return false;
  }
  bool written;
  try {
    written = body(*out);
    written = out->close() && written;
  } catch (...) {
    out.reset();
    fs_.remove(temp);  // no partial file is left behind
    throw;
  }
  out.reset();
  if (!written) {
    fs_.remove(temp);
    output_failed_ = true;
    console_.put('\n');
    diag.report(output.write_message, output.name.c_str(), kRunError);
    return false;
  }
  output.temp = temp;
  return true;
}

// Writes the code file to a temporary beside its name; it is put in place
// with the other outputs at the end of the run (commit_outputs).
void Assembler::code_file(Diagnostics& diag) {
  OutputFile& code = *output("code file");
  bool clobbers = fs_.same_file(code.name, source_);
  for (const std::string& inc : products_.included) clobbers = clobbers || fs_.same_file(code.name, inc);
  if (clobbers) {
    console_.put('\n');
    diag.report(msg_overwrite, code.name.c_str(), kRunError);
    return;
  }
  const int threads = worker_count(settings.worker_threads);
  if (!write_output(diag, code, [&](OutBuf& out) {
        return write_code_file(CodeFileUnits(code_, products_.symbols), out, threads);
      }))
    return;
  if (options_.make_dependencies) write_dependencies(diag);
}

void Assembler::drop_temporaries() {
  for (OutputFile& o : outputs_) {
    if (o.temp.empty()) continue;
    fs_.remove(o.temp);
    o.temp.clear();
  }
}

// The end of a run: the log is closed; then either every output written is
// put in place (the log first, the code file last, with the interrupt
// signals held meanwhile), or, when any of them could not be written
// completely, none is and every temporary is removed, so that the files of
// an earlier run stay as they were.
void Assembler::commit_outputs(Diagnostics& diag, std::unique_ptr<OutBuf> log, const std::string& log_temp) {
  OutputFile& log_file = outputs_.front();
  if (log) {
    diag.set_log(nullptr);
    const bool whole = log->close();
    log.reset();
    if (whole) {
      log_file.temp = log_temp;
    } else {
      fs_.remove(log_temp);
      output_failed_ = true;
      console_.put('\n');
      diag.report(msg_log_write, log_file.name.c_str(), kConsoleError);
    }
  }
  if (output_failed_) {
    drop_temporaries();
    return;
  }
  std::vector<std::pair<std::string, std::string>> moves;
  std::vector<OutputFile*> moved;
  for (OutputFile& o : outputs_) {
    if (o.temp.empty()) continue;
    moves.emplace_back(o.temp, o.name);
    moved.push_back(&o);
  }
  const size_t done = fs_.rename_all(moves);
  for (size_t i = 0; i < done; ++i) moved[i]->temp.clear();
  if (done < moves.size()) {
    OutputFile& failed = *moved[done];
    drop_temporaries();
    output_failed_ = true;
    console_.put('\n');
    diag.report(&failed == &log_file ? msg_log_write : failed.write_message, failed.name.c_str(),
                kConsoleError);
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

bool has_line_break(const std::string& name) { return name.find_first_of("\n\r") != std::string::npos; }

}  // namespace

// The make dependency file: the code file and the log depend on the source
// and every file it included; each include also gets an empty rule, so that
// make does not stop when one is deleted.
void Assembler::write_dependencies(Diagnostics& diag) {
  std::vector<std::string> includes;
  for (const std::string& inc : products_.included)
    if (std::find(includes.begin(), includes.end(), inc) == includes.end()) includes.push_back(inc);
  std::string text = make_quoted(output("code file")->name);
  text.append(" ").append(make_quoted(outputs_.front().name)).append(": ").append(make_quoted(source_));
  for (const std::string& inc : includes) text.append(" ").append(make_quoted(inc));
  text.append("\n");
  for (const std::string& inc : includes) text.append("\n").append(make_quoted(inc)).append(":\n");
  write_output(diag, *output("dependency file"), [&](OutBuf& out) {
    out.write(text);
    return true;
  });
}

void Assembler::name_outputs() {
  const std::string code = options_.code_file ? *options_.code_file : output_name(source_, ".cod");
  const std::string log =
      options_.log_file ? *options_.log_file : output_name(options_.code_file ? code : source_, ".log");
  outputs_.clear();
  outputs_.push_back({"log file", log, msg_log_open, msg_log_write, {}});
  if (options_.make_dependencies) {
    const std::string dep = options_.dependency_file ? *options_.dependency_file : output_name(code, ".d");
    outputs_.push_back({"dependency file", dep, msg_dep_open, msg_dep_write, {}});
  }
  if (options_.debug_info) {
    const std::string dbg = options_.debug_file ? *options_.debug_file : output_name(code, ".dbg.json");
    outputs_.push_back({"debug-info file", dbg, msg_cod_open, msg_cod_write, {}});
  }
  if (options_.map_file) outputs_.push_back({"memory map", *options_.map_file, msg_cod_open, msg_cod_write, {}});
  // Last: the code file is what make looks at; it is put in place once
  // every other output is.
  outputs_.push_back({"code file", code, msg_cod_open, msg_cod_write, {}});
  output_names_.clear();
  for (const OutputFile& o : outputs_) output_names_.push_back(o.name);
}

std::string Assembler::output_clash(const std::vector<std::pair<const char*, std::string>>& inputs) {
  std::vector<std::string> identities;
  for (const OutputFile& o : outputs_) identities.push_back(fs_.identity_name(o.name));
  for (size_t i = 0; i < outputs_.size(); ++i) {
    const OutputFile& o = outputs_[i];
    for (const auto& [role, name] : inputs) {
      if (o.name == name || identities[i] == fs_.identity_name(name) || fs_.same_file(o.name, name))
        return std::string("the ") + o.role + " would overwrite the " + role + " " + name;
    }
    for (size_t j = 0; j < i; ++j) {
      const OutputFile& other = outputs_[j];
      if (o.name == other.name || identities[i] == identities[j] || fs_.same_file(o.name, other.name))
        return std::string("the ") + o.role + " would overwrite the " + other.role + " " + other.name;
    }
  }
  return std::string();
}

std::string Assembler::unwritable_dependency() const {
  if (!options_.make_dependencies) return std::string();
  std::vector<std::string> names = output_names_;
  names.push_back(source_);
  names.insert(names.end(), products_.included.begin(), products_.included.end());
  for (const std::string& n : names) {
    if (has_line_break(n)) {
      std::string shown;
      for (char c : n) shown += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
      return "the dependency file cannot name " + shown + ": make reads a line break in a file name as the end of the rule";
    }
  }
  return std::string();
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
  if (!output("debug-info file")) return;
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

void Assembler::start_debug_outputs(Diagnostics& diag) {
  // The digests are read from the file system, which the outputs are
  // about to change.
  if (digests_.valid()) digests_.wait();
  std::shared_ptr<DebugCollector> collector(std::move(collector_));
  for (auto [pending, role] : {std::pair{&debug_output_, "debug-info file"}, std::pair{&map_output_, "memory map"}}) {
    OutputFile* file = output(role);
    if (!file) continue;
    errno = 0;
    pending->file = file;
    pending->out = fs_.open_temp(file->name, pending->temp);
    if (!pending->out) {
      const int why = errno != 0 ? errno : EIO;
      output_failed_ = true;
      console_.put('\n');
      diag.report(file->open_message, std::string_view(cannot_create(file->name, why)), kRunError);
      return;
    }
  }
  std::map<std::string, std::string> digests;
  if (digests_.valid()) digests = digests_.get();
  auto work = [this, collector, digests = std::move(digests)] {
    // Files read that gave no line (an empty include) are listed too.
    for (const std::string& inc : products_.included) collector->included(inc);
    const int threads = worker_count(settings.worker_threads);
    // The file up to its symbols is written while they are being made.
    DebugInfo info = collector->finish(code_, predefined_, products_.macros, threads, [&](DebugInfo& lines) {
      for (DebugInfo::File& f : lines.files) {
        auto at = digests.find(f.path);
        if (at != digests.end()) f.sha256 = at->second;
      }
      if (debug_output_.out) write_debug_file_to_symbols(lines, output("code file")->name, *debug_output_.out, threads);
    });
    if (debug_output_.out) write_debug_file_symbols(info, *debug_output_.out, threads);
    if (map_output_.out) write_memory_map(info, *map_output_.out);
  };
  try {
    debug_task_ = std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    work();
  }
}

// Waits for the debug outputs and closes them: written whole, each becomes
// its output's temporary, which commit_outputs puts in place with the
// others (or drops with them).
void Assembler::finish_debug_outputs(Diagnostics& diag) {
  if (debug_task_.valid()) debug_task_.get();
  for (PendingOutput* p : {&debug_output_, &map_output_}) {
    if (!p->out) {
      if (!p->temp.empty()) fs_.remove(p->temp);
      *p = PendingOutput{};
      continue;
    }
    const bool written = p->out->close();
    p->out.reset();
    if (written) {
      p->file->temp = p->temp;
    } else {
      fs_.remove(p->temp);
      output_failed_ = true;
      console_.put('\n');
      diag.report(p->file->write_message, p->file->name.c_str(), kRunError);
    }
    *p = PendingOutput{};
  }
}

// Memory ran out (outside the code store, which reports on its own): what
// the run holds is given back first, so that the report itself finds the
// little memory it needs; no code file is written and an earlier one stays.
void Assembler::out_of_memory(Diagnostics& diag) {
  if (digests_.valid()) digests_.wait();
  if (debug_task_.valid()) debug_task_.wait();
  for (PendingOutput* p : {&debug_output_, &map_output_}) {
    p->out.reset();
    if (!p->temp.empty()) fs_.remove(p->temp);
    *p = PendingOutput{};
  }
  collector_.reset();
  products_ = Pass1Products{};
  code_.clear();
  for (OutputFile& o : outputs_) {
    if (o.temp.empty()) continue;
    fs_.remove(o.temp);
    o.temp.clear();
  }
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
  diag.set_observer(report_observer);
  facts_ = RunFacts{};
  products_ = Pass1Products{};
  stats_ = Statistics{};
  output_failed_ = false;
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
  auto usage_level = [&](const std::string& why) {
    errors_.write("vornasm: " + why + "\n");
    errors_.flush();
    console_.flush();
  };
  if (options_.sources.size() == 1) {
    source_ = options_.sources[0];
    name_outputs();
    // A run without options keeps its established reports (136) for a
    // source named like one of its outputs.
    if (options_.any) {
      std::string why = output_clash({{"source file", source_}});
      if (why.empty()) why = unwritable_dependency();
      if (!why.empty()) {
        usage_level(why);
        return 1;
      }
    }
  }
  if (options_.gnu_diagnostics) diag.set_one_line_output(&errors_);
  if (options_.json_diagnostics) diag.set_json_output(&errors_);
  if (options_.max_errors) diag.set_error_limit(*options_.max_errors);
  if (options_.no_warnings) {
    diag.set_warnings(Diagnostics::Warnings::silent);
  } else if (options_.fatal_warnings) {
    diag.set_warnings(Diagnostics::Warnings::fatal);
  }
  const bool quiet = options_.quiet;
  if (!quiet) print_banner();
  if (options_.sources.size() != 1) {
    diag.report(msg_arguments, nullptr, kConsoleError);
    console_.flush();
    errors_.flush();
    facts_.errors = diag.errors();
    return 1;
  }
  predefined_.clear();
  for (const CommandLineConstant& c : options_.constants) {
    // A later -D of a name replaces an earlier one, as for compilers.
    auto [s, created] = predefined_.define(c.name);
    (void)created;
    s->kind = kConstant;
    s->section = 0;
    s->value = static_cast<uint32_t>(c.value);
  }
  code_.set_max_blocks(settings.max_code_blocks);
  OutputFile& log_file = outputs_.front();
  const std::string& log_name = log_file.name;
  std::unique_ptr<OutBuf> log;
  std::string log_temp;
  std::unique_ptr<SourceReader> reader;
  // Every output must be creatable before anything is assembled.
  const OutputFile* unfit = nullptr;
  int unfit_why = 0;
  for (const OutputFile& o : outputs_) {
    if (o.name == source_ || fs_.same_file(o.name, source_)) continue;  // 136 below
    if (const int why = fs_.output_problem(o.name)) {
      unfit = &o;
      unfit_why = why;
      break;
    }
  }
  if (fs_.same_file(log_name, source_)) {
    // Writing the log would replace the source.
    diag.report(msg_overwrite, log_name.c_str(), kConsoleError);
  } else if (unfit) {
    diag.report(unfit->open_message, std::string_view(cannot_create(unfit->name, unfit_why)), kLogOpenError);
  } else if (!(reader = open_source(&diag))) {
    // Nothing to assemble: no log is written, and an earlier one stays.
    console_.put('\n');
  } else {
    // The log is written beside its name and put in place at the end, so
    // that opening it truncates nothing a source reads.
    errno = 0;
    log = fs_.open_temp(log_name, log_temp);
    if (!log) {
      const int why = errno != 0 ? errno : EIO;
      diag.report(msg_log_open, std::string_view(cannot_create(log_name, why)), kLogOpenError);
    }
  }
  bool clash_after_pass1 = false;
  if (diag.clean()) {
    diag.set_log(log.get());
    try {
      first_pass(diag, *log, std::move(reader));
      // The included files are known now: no output may be one of them.
      std::vector<std::pair<const char*, std::string>> inputs = {{"source file", source_}};
      for (const std::string& inc : products_.included) inputs.emplace_back("include file", inc);
      std::string why = options_.any ? output_clash(inputs) : std::string();
      if (why.empty()) why = unwritable_dependency();
      if (!why.empty()) {
        diag.set_log(nullptr);
        log.reset();
        fs_.remove(log_temp);
        usage_level(why);
        clash_after_pass1 = true;
      }
      if (!clash_after_pass1) {
        if (diag.clean()) {
          start_digests();
          second_pass(diag, *log);
          log->put('\n');
        }
        if (!quiet || !diag.clean() || diag.warnings() != 0) console_.put('\n');
        if (diag.clean()) {
          if (!quiet) console_.write("  - writing code file");
          if (collector_) start_debug_outputs(diag);
          if (diag.clean()) code_file(diag);
          finish_debug_outputs(diag);
        }
        list_labels(*log, products_.symbols);
        print_statistics(*log, stats_, products_.symbols.symbols());
      }
    } catch (const std::bad_alloc&) {
      out_of_memory(diag);
    }
  }
  if (clash_after_pass1) {
    // A usage error, found once the included files are known.
    facts_.errors = diag.errors() + 1;
    return 1;
  }
  commit_outputs(diag, std::move(log), log_temp);
  // With -q a clean run prints nothing.
  const bool summary = !quiet || diag.errors() != 0 || diag.warnings() != 0;
  if (diag.errors() == 0 && !quiet) {
    console_.write("\n  - Assembler Statistics:\n");
    console_.printf("    text size [20-bit words]:     %ld\n", static_cast<long>(stats_.text_words));
    console_.printf("    data size [bytes]:            %ld\n\n", static_cast<long>(stats_.data_bytes));
  }
  if (diag.stop_requested() && facts_.lines_left) {
    console_.printf("\n  - stopped after %d error%s (--max-errors)\n", diag.errors(), diag.errors() == 1 ? "" : "s");
  }
  if (summary) {
    console_.printf("\n  error(s):   %d\n", diag.errors());
    if (diag.warnings() != 0) console_.printf("  warning(s): %d\n", diag.warnings());
    console_.put('\n');
  }
  console_.flush();
  errors_.flush();
  facts_.errors = diag.errors();
  facts_.warnings = diag.warnings();
  // An exit status keeps 8 bits: 256 errors must not read as success.
  int status = std::min<int32_t>(diag.errors(), 255);
  // A console that cannot be written (a closed pipe) fails the run like any
  // other lost output; the files are what they would have been.
  if (console_.failed() && status == 0) status = 1;
  return status;
}

}  // namespace vorn
