// The passes on worker threads: the pool of workers; pass 1 with its
// instruction lines checked in batches; pass 2 cut into parts, assembled at
// once and committed in order.
#include "driver/parallel_pass.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "driver/assembler.h"
#include "io/thread_budget.h"

namespace vorn {

void Pass2Chunk::clear_results() {
  log.clear();
  events.clear();
  reports.clear();
  data.clear();
  files.clear();
  end = LineState{};
  text_words = 0;
  data_bytes = 0;
}


// Work for the pool: run() is called in a worker thread with that thread's
// own assembler.
struct PoolTask {
  virtual ~PoolTask() = default;
  virtual void run(Assembler& worker) = 0;
  bool queued = false;  // handed to the workers
  bool done = false;    // a worker has finished it (guarded by the pool lock)
  bool ok = false;      // and run() returned normally
};

// Worker threads, each with an assembler of its own, taking tasks from a
// queue in order.
class WorkerPool {
 public:
  // Starts up to `count` threads: fewer (maybe none) when the system will
  // not give more.
  WorkerPool(int count, FileSystem& fs) : fs_(fs) {
    try {
      for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
  }
  size_t size() const { return threads_.size(); }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    work_cv_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  void submit(PoolTask* task) {
    {
      std::lock_guard<std::mutex> lock(m_);
      task->queued = true;
      queue_.push_back(task);
    }
    work_cv_.notify_one();
  }
  void wait(PoolTask* task) {
    std::unique_lock<std::mutex> lock(m_);
    done_cv_.wait(lock, [task] { return task->done; });
  }

 private:
  void work() {
    OutBuf console;  // a worker prints nothing: its reports are kept
    Assembler worker(fs_, console);
    for (;;) {
      PoolTask* task;
      {
        std::unique_lock<std::mutex> lock(m_);
        work_cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        task = queue_.front();
        queue_.pop_front();
      }
      bool ok = true;
      try {
        task->run(worker);
      } catch (...) {
        ok = false;  // the calling thread does the work again
      }
      {
        std::lock_guard<std::mutex> lock(m_);
        task->ok = ok;
        task->done = true;
      }
      done_cv_.notify_all();
    }
  }

  FileSystem& fs_;
  std::mutex m_;
  std::condition_variable work_cv_;
  std::condition_variable done_cv_;
  std::deque<PoolTask*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

namespace {

// A part of pass 2 on its way through the workers.
struct Job final : PoolTask {
  explicit Job(const Assembler& main) : main(main) {}
  void run(Assembler& worker) override { worker.run_chunk(chunk, main); }
  const Assembler& main;
  Pass2Chunk chunk;
};

}  // namespace

int parallel_workers(int wanted) {
  if (wanted >= 0) return wanted;
  const unsigned cores = std::thread::hardware_concurrency();
  const int n = cores <= 1 ? 0 : static_cast<int>(std::min(cores - 1, 16u));
  return std::min(n, thread_budget());
}

// ---- pass 1 on workers ----
//
// Pass 1 of an instruction line changes nothing but the location counter
// (one word, or two bytes in the data section, once the line is accepted)
// and can only add reports: operand values are not looked up and words are
// not encoded before pass 2. So this thread runs pass 1 as usual except for
// the parsing of instruction lines, which it counts as accepted and hands in
// batches to the workers. If any line of the pass, here or in a worker, has
// anything to report, the whole pass 1 is run again in this thread alone:
// reports then come out in order, and a clean source (the case that matters
// for speed) never pays for it.

struct Pass1Batch final : PoolTask {
  struct Line {
    size_t offset;  // in bytes
    size_t length;  // up to the end mark
    size_t pos;     // where the mnemonic's scan starts
    bool dsp;       // the instruction set in force
  };
  std::string bytes;  // the lines, each with its end mark
  std::vector<Line> lines;
  bool accepted = false;
  void run(Assembler& worker) override { accepted = worker.check_instructions(*this); }
};

// Takes the place of printing while reports would come out of order: it
// only notes that there was one.
struct ReportFlag final : ReportSink {
  void report(int, const char*, int) override { raised = true; }
  bool raised = false;
};

struct Pass1Fast {
  Pass1Fast(FileSystem& fs, int workers, size_t batch_lines)
      : fs(fs), workers(workers), batch_lines(std::max<size_t>(batch_lines, 1)) {}
  bool failed() const { return reports.raised || rejected; }

  Pass1Batch& current() {
    if (!open) open = std::make_unique<Pass1Batch>();
    return *open;
  }
  // Hands the open batch to the workers, waiting for the oldest one while
  // the window is full. The threads start with the kMinParts-th batch: the
  // first ones wait for them.
  void submit() {
    if (!open) return;
    inflight.push_back(std::move(open));
    if (!pool && inflight.size() < Assembler::kMinParts) return;
    if (!pool) pool = std::make_unique<WorkerPool>(workers, fs);
    if (pool->size() == 0) {
      rejected = true;  // no threads to be had: pass 1 runs in one thread
      inflight.clear();
      return;
    }
    for (auto& b : inflight)
      if (!b->queued) pool->submit(b.get());
    while (inflight.size() > static_cast<size_t>(workers) * 2) retire();
  }
  void retire() {
    pool->wait(inflight.front().get());
    if (!inflight.front()->ok || !inflight.front()->accepted) rejected = true;
    inflight.pop_front();
  }
  // Waits for every batch; without threads (too few batches to start
  // them) the batches are checked here. True when every line was accepted.
  bool finish(Assembler& main) {
    if (failed()) return false;
    if (open) inflight.push_back(std::move(open));
    if (pool) {
      for (auto& b : inflight)
        if (!b->queued) pool->submit(b.get());
      while (!inflight.empty()) retire();
      return !failed();
    }
    OutBuf console;
    Assembler local(fs, console);
    local.src_fsp = main.src_fsp;
    for (auto& b : inflight)
      if (!local.check_instructions(*b)) return false;
    return true;
  }

  FileSystem& fs;
  const int workers;
  const size_t batch_lines;
  ReportFlag reports;     // of this thread's lines
  bool rejected = false;  // a worker found a line with something to report
  std::unique_ptr<Pass1Batch> open;
  std::deque<std::unique_ptr<Pass1Batch>> inflight;
  std::unique_ptr<WorkerPool> pool;  // started with the kMinParts-th batch
};

bool Assembler::asmpass1_parallel() {
  Pass1Fast fast(fs_, parallel_workers(worker_threads), part_lines);
  fast1_ = &fast;
  diag.sink = &fast.reports;
  run_lines();
  const bool clean = fast.finish(*this);
  diag.sink = nullptr;
  fast1_ = nullptr;
  return clean;
}

bool Assembler::pass1_trial_failed() const { return fast1_->failed(); }

bool Assembler::pass1_on_workers() {
  // The trial is an assembler of its own, so that a failed try leaves
  // nothing behind here: not even what the scanner last read.
  OutBuf quiet;
  Assembler trial(fs_, quiet);
  trial.src_fsp = src_fsp;
  trial.worker_threads = worker_threads;
  trial.part_lines = part_lines;
  trial.org_flag = org_flag;
  trial.pass = 1;
  if (!trial.begin_pass(false) || !trial.asmpass1_parallel()) return false;
  syms = std::move(trial.syms);
  included = std::move(trial.included);
  checkpoints = std::move(trial.checkpoints);
  org_flag = trial.org_flag;
  logfp->put('\n');  // the end of the source, as readline() gives it
  return true;
}

void Assembler::defer_instruction() {
  Pass1Batch& b = fast1_->current();
  b.lines.push_back({b.bytes.size(), line_end, static_cast<size_t>(lex.read_pos - line_buf.data()),
                     InstKeysCur == kDspMnemonics});
  b.bytes.append(reinterpret_cast<const char*>(line_buf.data()), line_end + 1);
  if (b.lines.size() >= fast1_->batch_lines) fast1_->submit();
  // An accepted instruction: one word, or two bytes in the data section.
  opcodelen = 1;
  if (sec_type == 1) cexprix = 2;
  incr_addr();
}

bool Assembler::check_instructions(const Pass1Batch& b) {
  ReportFlag flag;
  diag.sink = &flag;
  pass = 1;
  src_initlex();
  bool accepted = true;
  for (const Pass1Batch::Line& l : b.lines) {
    select_isa(l.dsp);
    const auto* text = reinterpret_cast<const unsigned char*>(b.bytes.data() + l.offset);
    line_buf.assign(text, text + l.length + 1);
    line_end = l.length;
    init_line();
    linetype = lt_instruction;
    lex.set_pos(line_buf.data() + l.pos);
    if (check_mnemo()) {
      parse_operands();
      check_opffcode();
    }
    if (flag.raised || opcodelen != 1) {
      accepted = false;
      break;
    }
  }
  diag.sink = nullptr;
  return accepted;
}

LineState Assembler::line_state() const {
  LineState st;
  st.lines = lines;
  st.text_address = text_address;
  st.data_address = data_address;
  std::copy(std::begin(loclabix), std::end(loclabix), st.loclabix);
  st.sec_type = sec_type;
  st.dsp = InstKeysCur == kDspMnemonics ? 1 : 0;
  st.org_flag = org_flag;
  return st;
}

void Assembler::set_line_state(const LineState& st) {
  lines = st.lines;
  text_address = st.text_address;
  data_address = st.data_address;
  std::copy(std::begin(st.loclabix), std::end(st.loclabix), loclabix);
  sec_type = st.sec_type;
  select_isa(st.dsp != 0);
  org_flag = st.org_flag;
}

void Assembler::note_checkpoint() {
  if (include_flag != 0 || since_checkpoint_ < std::max<uint32_t>(part_lines, 1)) return;
  checkpoints.push_back({sfp_->offset(), line_state()});
  since_checkpoint_ = 0;
}

bool Assembler::parallel_pass2_wanted() const {
  if (checkpoints.size() + 1 < kMinParts || parallel_workers(worker_threads) == 0) return false;
  // An included file that is the log file itself would be read while this
  // thread writes it: only a run in one thread reads it as it stands.
  const std::string logname = genofilnam(".log");
  for (const std::string& name : included)
    if (fs_.same_file(name, logname)) return false;
  return true;
}

// ---- a part, in a worker ----

Pass2Event& Assembler::record(Pass2Event::Kind kind) {
  Pass2Chunk& c = *chunk_;
  if (c.files.empty() || c.files.back() != sfname) c.files.push_back(sfname);
  Pass2Event& e = c.events.emplace_back();
  e.kind = kind;
  e.file = static_cast<uint32_t>(c.files.size() - 1);
  e.lines = lines;
  e.log_pos = logfp->str().size();
  return e;
}

void Assembler::report(int number, const char* text, int flags) {
  Pass2Event& e = record(Pass2Event::report);
  e.a = chunk_->reports.size();
  chunk_->reports.push_back({number, flags, text != nullptr, text ? std::string(text) : std::string()});
}

void Assembler::store_text(uint32_t word) {
  if (!chunk_) return code.storetext(word);
  record(Pass2Event::text).a = word;
}

void Assembler::store_data(const uint8_t* bytes, uint32_t n) {
  if (!chunk_) return code.storedata(bytes, n);
  Pass2Event& e = record(bytes ? Pass2Event::data : Pass2Event::zeros);
  e.a = chunk_->data.size();
  e.b = n;
  if (bytes) chunk_->data.append(reinterpret_cast<const char*>(bytes), n);
}

void Assembler::code_org(int section, uint32_t start) {
  if (!chunk_) return code.org(section, start);
  Pass2Event& e = record(Pass2Event::org);
  e.section = static_cast<uint8_t>(section);
  e.a = start;
}

void Assembler::code_adrofs(int section, int32_t value) {
  if (!chunk_) return code.set_adrofs(section, value);
  Pass2Event& e = record(Pass2Event::adrofs);
  e.section = static_cast<uint8_t>(section);
  e.a = static_cast<uint32_t>(value);
}

void Assembler::run_chunk(Pass2Chunk& c, const Assembler& main) {
  c.clear_results();
  chunk_ = &c;
  shared_syms_ = &main.syms;
  src_fsp = main.src_fsp;
  pass = 2;
  set_line_state(c.start);
  include_flag = 0;
  incl_sfp_.reset();
  sfname = src_fsp;
  text_words = 0;
  data_bytes = 0;
  src_initlex();
  logfp = std::make_unique<OutBuf>();
  diag.logfp = logfp.get();
  diag.sink = this;
  // A read error of the main source right after the part shows at its end.
  sfp_ = std::make_unique<SourceReader>(
      MemoryStream::view(c.source, c.read_error ? MemoryStream::Fail::at_end : MemoryStream::Fail::never),
      src_fsp);
  sfp_->prime();  // a failure shows as the read error at the part's end
  run_lines();
  c.end = line_state();
  c.text_words = text_words;
  c.data_bytes = static_cast<uint32_t>(data_bytes);
  c.log = logfp->take();
  logfp.reset();
  diag.logfp = nullptr;
  diag.sink = nullptr;
  chunk_ = nullptr;
  shared_syms_ = nullptr;
}

// ---- committing, in this thread ----

void Assembler::commit_chunk(const Pass2Chunk& c) {
  // The part's listing text goes to the log in as few writes as possible:
  // held back until a report is printed (any report, also one of the code
  // store), which must follow exactly the text before its event.
  size_t written = 0;  // of c.log
  size_t upto = 0;     // the current event's place in c.log
  diag.before_report = [&] {
    logfp->write(c.log.data() + written, upto - written);
    written = upto;
  };
  // Reports take their headline's line and file from the event.
  const uint32_t* own_lines = diag.lines;
  const std::string* own_name = diag.sfname;
  uint32_t at_line = 0;
  diag.lines = &at_line;
  for (const Pass2Event& e : c.events) {
    upto = e.log_pos;
    at_line = e.lines;
    diag.sfname = &c.files[e.file];
    switch (e.kind) {
      case Pass2Event::report: {
        const Pass2Report& r = c.reports[e.a];
        diag.p_error(r.number, r.has_text ? r.text.c_str() : nullptr, r.flags);
        break;
      }
      case Pass2Event::org: code.org(e.section, static_cast<uint32_t>(e.a)); break;
      case Pass2Event::adrofs: code.set_adrofs(e.section, static_cast<int32_t>(e.a)); break;
      case Pass2Event::text: code.storetext(static_cast<uint32_t>(e.a)); break;
      case Pass2Event::data:
        code.storedata(reinterpret_cast<const uint8_t*>(c.data.data()) + e.a, e.b);
        break;
      case Pass2Event::zeros: code.storedata(nullptr, e.b); break;
    }
  }
  diag.before_report = nullptr;
  if (written < c.log.size()) logfp->write(c.log.data() + written, c.log.size() - written);
  diag.lines = own_lines;
  diag.sfname = own_name;
  text_words += c.text_words;
  data_bytes = static_cast<int32_t>(static_cast<uint32_t>(data_bytes) + c.data_bytes);
}

bool Assembler::asmpass2_parallel() {
  if (!parallel_pass2_wanted()) return false;
  auto stream = fs_.open_read(src_fsp);
  if (!stream) return false;
  SourceReader reader(std::move(stream), src_fsp);
  if (!reader.prime()) return false;  // asmpass() reports it

  console_.printf("  - pass %d\n", pass);
  pass2_parts = 0;
  pass2_redone = 0;
  logfp->write(" - Assembler Listing\n\n");
  code.start_pass2();

  // Part 0 starts at the top with the state every pass starts with; part i
  // at checkpoint i - 1 with the state pass 1 had there. The origin flag is
  // the one pass 1 ended with: pass 2 has seen every origin pass 1 saw.
  LineState top;
  top.org_flag = org_flag;
  const size_t parts = checkpoints.size() + 1;
  auto guess = [&](size_t i) {
    LineState st = i == 0 ? top : checkpoints[i - 1].state;
    st.org_flag = org_flag;
    return st;
  };
  auto part_end = [&](size_t i) { return i + 1 < parts ? checkpoints[i].offset : UINT64_MAX; };

  const int nworkers = parallel_workers(worker_threads);
  const size_t window = static_cast<size_t>(nworkers) * 2;
  std::deque<std::unique_ptr<Job>> inflight;
  std::unique_ptr<OutBuf> spare_console;
  std::unique_ptr<Assembler> local;  // assembles parts whose start was wrong
  LineState truth = top;
  bool ahead = true;   // parts are still assembled ahead by the workers
  bool source_left = true;
  size_t next = 0;
  {
    WorkerPool workers(nworkers, fs_);
    if (workers.size() == 0) ahead = false;  // no threads to be had: parts are assembled here
    while (source_left || !inflight.empty()) {
      // Read parts ahead: while their starts hold, as many as the window
      // takes; after a wrong start, one at a time.
      while (source_left && inflight.size() < (ahead ? window : 1)) {
        auto job = std::make_unique<Job>(*this);
        Pass2Chunk& c = job->chunk;
        c.start = guess(next);
        const uint64_t end = part_end(next);
        const uint64_t want = end > reader.offset() ? end - reader.offset() : 0;
        const size_t got = reader.take(want == UINT64_MAX ? SIZE_MAX : static_cast<size_t>(want), c.source);
        if (got < want || end == UINT64_MAX) {
          c.last = true;
        } else if (!c.source.empty() && c.source.back() != '\n') {
          // The file is not the one pass 1 read: end the part with its line.
          reader.take_line_rest(c.source);
        }
        c.read_error = c.last && reader.read_error();
        if (c.last) source_left = false;
        ++next;
        if (ahead) workers.submit(job.get());
        inflight.push_back(std::move(job));
      }
      if (inflight.empty()) break;
      Job* job = inflight.front().get();
      if (job->queued) workers.wait(job);
      if (!job->queued || !job->ok || !(job->chunk.start == truth)) {
        if (job->queued && !(job->chunk.start == truth)) ahead = false;
        if (!local) {
          spare_console = std::make_unique<OutBuf>();
          local = std::make_unique<Assembler>(fs_, *spare_console);
        }
        job->chunk.start = truth;
        local->run_chunk(job->chunk, *this);
        ++pass2_redone;
      }
      commit_chunk(job->chunk);
      ++pass2_parts;
      truth = job->chunk.end;
      inflight.pop_front();
    }
  }
  // The state a run through the whole source ends with.
  set_line_state(truth);
  include_flag = 0;
  sfname = src_fsp;
  return true;
}

}  // namespace vorn
