#include "lsp/analysis.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "diag/machine_report.h"
#include "diag/messages.h"
#include "driver/line_assembler.h"
#include "run/assembler.h"

namespace vorn::lsp {

namespace {

class Collector final : public ReportSink {
 public:
  std::vector<CollectedReport> reports;
  void report(const Report& r) override {
    CollectedReport c;
    if (r.flags & rf_line) {
      c.file = std::string(r.place.file);
      c.line = r.place.line;
      c.column = r.place.column;
    }
    c.number = r.number;
    c.error = (r.flags & rf_error) != 0;
    // The report as the machine channels give it (one producer for the gnu
    // lines, the JSON objects and the editor): message, text, columns,
    // notes and suggested names.
    MachineReport m = machine_report(r, message_text(r.number));
    if (!m.file.empty()) {
      c.column = m.column;
      c.end_column = m.end_column;
    }
    c.message = std::move(m.message);
    c.has_text = m.text.has_value();
    if (m.text) c.text = std::move(*m.text);
    c.notes = std::move(m.notes);
    c.suggestions = std::move(m.suggestions);
    reports.push_back(std::move(c));
  }
};

class Silent final : public ReportSink {
 public:
  void report(const Report&) override {}
};

// The statements of a replayed second pass: the words and bytes of each
// file line (a line an expansion produced counts for the line that started
// it), by the origin each statement carries.
class CodeByLine final : public StatementSink {
 public:
  explicit CodeByLine(std::map<std::string, std::map<uint32_t, LineCode>>& out) : out_(out) {}
  void statement(const Statement& s) override {
    const bool word = s.code.kind == CodeEffect::Kind::text_word;
    const bool words = s.code.kind == CodeEffect::Kind::text_words && s.code.count > 0;  // a block (.space, .incbin)
    const bool bytes = s.code.kind == CodeEffect::Kind::data_bytes;
    if ((!word && !words && !bytes) || !s.origin) return;
    if (s.origin->file != last_file_) {
      last_file_ = std::string(s.origin->file);
      file_key_ = normal_path(last_file_);
    }
    LineCode& c = out_[file_key_][s.origin->line];
    if (word) {
      if (c.words++ == 0) {
        c.address = s.listed.address;
        c.first_word = s.code.value;
      }
    } else if (words) {
      if (c.words == 0) {
        const uint8_t* b = s.code.bytes;
        c.address = s.listed.address;
        c.first_word = b ? b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24 : 0;
      }
      c.words += s.code.count;
    } else {
      c.data_bytes += s.code.count;
    }
  }

 private:
  std::map<std::string, std::map<uint32_t, LineCode>>& out_;
  std::string last_file_, file_key_;
};

std::unique_ptr<SourceReader> open_main(FileSystem& fs, const std::string& main) {
  auto stream = fs.open_read(main);
  if (!stream) return nullptr;
  auto reader = std::make_unique<SourceReader>(std::move(stream), main);
  if (!reader->prime()) return nullptr;
  return reader;
}

RunSetup shared_setup(const Options& options) {
  RunSetup run;
  run.include_dirs = &options.include_dirs;
  return run;
}

// The first pass again, line by line, for the facts of every line and the
// place where each symbol is defined.
void replay_first_pass(Analysis& a, FileSystem& fs) {
  auto reader = open_main(fs, a.main);
  if (!reader) return;
  try {
    Pass1Products replay;
    for (const CommandLineConstant& c : a.options.constants) {
      auto [s, created] = replay.symbols.define(c.name);
      if (!created) continue;
      s->kind = kConstant;
      s->value = static_cast<uint32_t>(c.value);
      a.symbol_places.emplace(c.name, SymbolPlace{});
    }
    Silent silent;
    LineAssembler core(fs, silent);
    FirstPass pass{&replay, 0};
    pass.keep_words = false;  // the facts of the lines are wanted, not their words
    core.begin(pass, shared_setup(a.options), std::move(reader), a.main, PassState{});
    std::string file_key, last_file;
    uint32_t visit = 0, step = 0;
    size_t known = replay.symbols.nodes().size();
    while (core.next_line()) {
      // The line's origin and the location before it (its local label, if
      // any, is already defined).
      const Origin& origin = core.origin();
      if (origin.file != last_file) {
        last_file = std::string(origin.file);
        file_key = normal_path(last_file);
      }
      const uint32_t line = origin.line;
      const bool expanded = origin.expanded;
      SymbolPlace written;  // of a line an expansion produced
      if (expanded && origin.level && !origin.level->body_file.empty()) {
        written.file = normal_path(std::string(origin.level->body_file));
        written.line = origin.level->body_start + origin.body_line;
      }
      const Location before = core.location();
      core.finish_line();
      auto& file_lines = a.lines[file_key];
      auto [it, fresh] = file_lines.try_emplace(line);
      LineFacts& f = it->second;
      if (fresh) {
        f.isa = before.isa;
        f.section = before.section;
        f.address = before.address();
        f.visit = visit++;
      }
      if (expanded) f.expansion = true;
      const Location& after = core.location();
      std::memcpy(f.local_counts, after.local_label_counts, sizeof f.local_counts);
      // Variables keep the order of their first assignment: a new one is
      // at the end, a changed one where it was.
      // A line an expansion produced is placed where it is written in the
      // body, with the file line that started the expansion.
      for (size_t i = 0; i < after.variables.size(); ++i) {
        const Variable& v = after.variables[i];
        if (i < before.variables.size() && before.variables[i] == v) continue;
        VariableAssignment x{file_key, line, f.visit, v.value, {}, 0, step};
        if (written.line > 0) {
          x.via_file = file_key;
          x.via_line = line;
          x.file = written.file;
          x.line = written.line;
        }
        a.variables[v.name].push_back(std::move(x));
      }
      if (written.line > 0) {
        auto [e, first] = a.expanded[written.file].try_emplace(written.line);
        if (first) e->second = {step, file_key, line, 0};
        ++e->second.times;
      }
      ++step;
      for (int d = 0; d < 10; ++d) {
        while (static_cast<int32_t>(a.local_definitions[d].size()) < after.local_label_counts[d])
          a.local_definitions[d].push_back({file_key, line});
      }
      const auto& nodes = replay.symbols.nodes();
      for (; known < nodes.size(); ++known)
        a.symbol_places.emplace(std::string(replay.symbols.name(nodes[known])), SymbolPlace{file_key, line});
    }
    a.symbols = std::move(replay.symbols);
  } catch (const std::bad_alloc&) {
    a.lines.clear();
  }
}

}  // namespace

bool Analysis::reads(const std::string& path) const {
  return std::find(files.begin(), files.end(), path) != files.end();
}

bool Analysis::reads_binary(const std::string& path) const {
  return std::find(binaries.begin(), binaries.end(), path) != binaries.end();
}

const VariableAssignment* Analysis::assignment_at(const std::string& name, const std::string& path, uint32_t line,
                                                  bool own_line) const {
  auto v = variables.find(name);
  if (v == variables.end() || v->second.empty()) return nullptr;
  // A body line that expansions produced: the assignment the first of them
  // made on the line, or the one in force before that first expansion read
  // it (an earlier line of the same expansion included).
  if (const ExpandedLine* e = expanded_line(path, line)) {
    const VariableAssignment* in_force = nullptr;
    for (const VariableAssignment& x : v->second) {
      if (own_line && x.via_line > 0 && x.line == line && x.file == path) return &x;
      if (x.step < e->step) in_force = &x;
    }
    return in_force;
  }
  const LineFacts* f = facts(path, line);
  if (!f) return nullptr;
  const VariableAssignment* in_force = nullptr;
  for (const VariableAssignment& x : v->second)
    if (x.visit < f->visit || (own_line && x.visit == f->visit)) in_force = &x;
  return in_force;
}

const ExpandedLine* Analysis::expanded_line(const std::string& path, uint32_t line) const {
  auto f = expanded.find(path);
  if (f == expanded.end()) return nullptr;
  auto l = f->second.find(line);
  return l == f->second.end() ? nullptr : &l->second;
}

const LineFacts* Analysis::facts(const std::string& path, uint32_t line) const {
  auto f = lines.find(path);
  if (f == lines.end()) return nullptr;
  auto l = f->second.find(line);
  return l == f->second.end() ? nullptr : &l->second;
}

const std::map<std::string, std::map<uint32_t, LineCode>>& Analysis::code(FileSystem& fs) {
  if (!code_) code_ = replay_second_pass(fs);
  return *code_;
}

std::map<std::string, std::map<uint32_t, LineCode>> Analysis::replay_second_pass(FileSystem& fs) const {
  std::map<std::string, std::map<uint32_t, LineCode>> out;
  if (!reached_second_pass) return out;
  auto reader = open_main(fs, main);
  if (!reader) return out;
  try {
    Silent silent;
    CodeByLine sink(out);
    LineAssembler core(fs, silent);
    core.begin(SecondPass::over(products, sink), shared_setup(options), std::move(reader), main, PassState{});
    core.run();
  } catch (const std::bad_alloc&) {
    out.clear();
  }
  return out;
}

std::unique_ptr<Analysis> analyse(OverlayFileSystem& fs, const std::string& main, const std::vector<std::string>& args,
                                  int worker_threads) {
  auto a = std::make_unique<Analysis>();
  a->main = main;
  a->args = args;
  {
    Collector collector;
    OutBuf console, errors;
    Assembler assembler(fs, console, &errors);
    assembler.settings.worker_threads = worker_threads;
    assembler.settings.explain = true;
    assembler.report_observer = &collector;
    std::vector<const char*> argv = {"vornasm"};
    for (const std::string& s : args) argv.push_back(s.c_str());
    argv.push_back("--");
    argv.push_back(main.c_str());
    argv.push_back(nullptr);
    a->status = assembler.main(static_cast<int>(argv.size()) - 1, argv.data());
    a->reports = std::move(collector.reports);
    const std::string& out = errors.str();
    if (a->status == 1 && !out.empty() && out.rfind("vornasm: ", 0) == 0) {
      // A usage error of the options: the run never started.
      CollectedReport c;
      c.message = out.substr(9, out.find('\n') - 9);
      a->reports.push_back(std::move(c));
    }
    a->reached_second_pass = console.str().find("  - pass 2\n") != std::string::npos;
    a->options = assembler.options();
    a->products = assembler.products();
  }
  a->files.push_back(main);
  std::set<std::string> binaries;
  for (const auto& [key, seen] : a->products.binaries) binaries.insert(key.substr(0, key.find('\n')));
  for (const std::string& inc : a->products.included) {
    const std::string n = normal_path(inc);
    if (binaries.count(inc)) {
      if (!a->reads_binary(n)) a->binaries.push_back(n);
    } else if (!a->reads(n)) {
      a->files.push_back(n);
    }
  }

  // The words of the second pass are made before the analysis is handed
  // out, so that a hover sent the moment its diagnostics arrive finds them
  // (they are never taken from an older analysis, which may have had other
  // symbol values). That replay reads only the products, the options and the
  // files, and the replay of the first pass writes none of them: the two run
  // side by side, unless the run is to use no worker threads.
  std::map<std::string, std::map<uint32_t, LineCode>> words;
  std::thread word_replay;
  if (a->reached_second_pass && worker_threads != 0 && std::thread::hardware_concurrency() > 1) {
    try {
      word_replay = std::thread([&words, &a = *a, &fs] {
        try {
          words = a.replay_second_pass(fs);
        } catch (...) {
          // An exception cannot leave a thread: the analysis has no words.
          words.clear();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: the words are made after the facts.
    }
  }
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  };
  const bool on_thread = word_replay.joinable();
  {
    Join join{word_replay};
    replay_first_pass(*a, fs);
  }
  if (on_thread) a->set_code(std::move(words));
  else a->code(fs);
  return a;
}

}  // namespace vorn::lsp
