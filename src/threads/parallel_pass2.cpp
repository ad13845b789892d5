// The second pass cut into parts, assembled at once on worker threads and
// committed in order by this thread.
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "diag/messages.h"
#include "threads/parallel.h"
#include "threads/worker_pool.h"

namespace vorn {

namespace {

// Something a part did that this thread performs in order.
struct Event {
  enum Kind : uint8_t { report, origin, offset, text, data, zeros };
  Kind kind = report;
  Section section = Section::text;
  uint32_t file = 0;     // index into Part::files: the file being read
  uint32_t line = 0;     // its line number
  int column = 0;
  uint32_t length = 0;   // data length
  uint64_t log_pos = 0;  // where in the part's listing text it happened
  uint64_t value = 0;    // report index, origin, offset, word, data position
};

struct KeptReport {
  int number = 0;
  int flags = 0;
  bool has_text = false;
  std::string text;
  bool has_context = false;
  std::string context;
};

// One part of the main source and, once assembled, what it produced.
struct Part {
  Location start;          // the state it is assembled from
  std::string source;      // its bytes, whole lines
  bool read_error = false; // the main source could not be read past it
  // The last part: what the whole main source gave, to be checked at its end.
  std::optional<Fingerprint> whole;

  std::string log;         // listing text (reports not included)
  std::vector<Event> events;
  std::vector<KeptReport> reports;
  std::string data;        // the bytes of data events
  std::vector<std::string> files;  // names of the files events happened in
  DebugRecord debug;               // what the statement observer was told (when one is wanted)
  Location end;            // the state after its last line
  Statistics stats;

  void clear_results() {
    log.clear();
    events.clear();
    reports.clear();
    data.clear();
    files.clear();
    debug.clear();
    end = Location{};
    stats = Statistics{};
  }
};

// Takes a part's reports and code-store calls as events, each with the
// place in the part's listing text where it happened.
class Recorder final : public ReportSink, public CodeSink {
 public:
  Recorder(Part& part, const OutBuf& log) : part_(part), log_(log) {}

  void report(const Report& r) override {
    Event& e = record(Event::report, r.place.file, r.place.line);
    e.column = r.place.column;
    e.value = part_.reports.size();
    part_.reports.push_back({r.number, r.flags, r.text.present(), std::string(r.text.view()), r.context.present(),
                             std::string(r.context.view())});
  }
  bool text_word(uint32_t word) override {
    record(Event::text).value = word;
    return true;
  }
  bool data_bytes(const uint8_t* bytes, uint32_t n) override {
    Event& e = record(bytes ? Event::data : Event::zeros);
    e.value = part_.data.size();
    e.length = n;
    if (bytes) part_.data.append(reinterpret_cast<const char*>(bytes), n);
    return true;
  }
  bool origin(Section section, uint32_t start) override {
    Event& e = record(Event::origin);
    e.section = section;
    e.value = start;
    return true;
  }
  void address_offset(Section section, int32_t offset) override {
    Event& e = record(Event::offset);
    e.section = section;
    e.value = static_cast<uint32_t>(offset);
  }
  // Code events belong to the line being assembled.
  void at(const LineAssembler& core) { core_ = &core; }

 private:

  Event& record(Event::Kind kind) { return record(kind, core_->file(), core_->location().line); }
  Event& record(Event::Kind kind, std::string_view file, uint32_t line) {
    if (part_.files.empty() || part_.files.back() != file) part_.files.emplace_back(file);
    Event& e = part_.events.emplace_back();
    e.kind = kind;
    e.file = static_cast<uint32_t>(part_.files.size() - 1);
    e.line = line;
    e.log_pos = log_.str().size();
    return e;
  }
  Part& part_;
  const OutBuf& log_;
  const LineAssembler* core_ = nullptr;
};

// What every part of one second pass shares.
struct PassShared {
  const std::string& name;
  const Pass1Products& products;
  const PassSetup& run;
  bool debug;  // each part keeps what its statement observer is told
};

// Assembles `part` with `core`, whose reports reach `forward`.
void assemble_part(Part& part, LineAssembler& core, WorkerState::Forward& forward, const PassShared& shared) {
  const std::string& name = shared.name;
  part.clear_results();
  OutBuf log;  // in memory
  Recorder recorder(part, log);
  recorder.at(core);
  forward.to = &recorder;
  PassSetup setup = second_pass_setup(shared.products, recorder, log, shared.run);
  // The part keeps what the observer is told; the commit hands it on.
  setup.observer = shared.debug ? &part.debug : nullptr;
  // A read error of the main source right after the part shows at its end.
  auto reader = std::make_unique<SourceReader>(
      MemoryStream::view(part.source, part.read_error ? MemoryStream::Fail::at_end : MemoryStream::Fail::never),
      name);
  reader->prime();  // a failure shows as the read error at the part's end
  if (part.whole) {
    reader->stand_for(*part.whole);
  } else {
    reader->set_part();
  }
  core.begin(setup, std::move(reader), name, part.start);
  core.run();
  forward.to = nullptr;
  part.end = core.location();
  part.stats = core.statistics();
  part.log = log.take();
}

struct Job final : PoolTask {
  explicit Job(const PassShared& shared) : shared(shared) {}
  void run(WorkerState& worker) override { assemble_part(part, worker.core, worker.reports, shared); }
  const PassShared& shared;
  Part part;
};

// Prints and performs what a part produced. Its listing text goes to the
// log in as few writes as possible: held back until a report is printed,
// which must follow exactly the text before its event.
void commit(Part& part, CodeStore& code, Diagnostics& diag, OutBuf& log, Statistics& stats,
            DebugCollector* debug) {
  // The regions the part's debug record numbers: those open at its start,
  // then the one each of its origins opened.
  std::vector<const CodeBlock*> regions;
  if (debug) regions = {code.region(Section::text), code.region(Section::data)};
  size_t written = 0;  // of part.log
  auto catch_up = [&](size_t upto) {
    log.write(part.log.data() + written, upto - written);
    written = upto;
  };
  for (const Event& e : part.events) {
    Report r;
    r.place.file = part.files[e.file];
    r.place.line = e.line;
    bool stored = true;
    switch (e.kind) {
      case Event::report: {
        const KeptReport& k = part.reports[e.value];
        r.number = k.number;
        r.text = k.has_text ? ReportText(std::string_view(k.text)) : ReportText();
        r.context = k.has_context ? ReportText(std::string_view(k.context)) : ReportText();
        r.flags = k.flags;
        r.place.column = e.column;
        catch_up(e.log_pos);
        diag.report(r);
        continue;
      }
      case Event::origin: stored = code.origin(e.section, static_cast<uint32_t>(e.value)); break;
      case Event::offset: code.address_offset(e.section, static_cast<int32_t>(e.value)); break;
      case Event::text: stored = code.text_word(static_cast<uint32_t>(e.value)); break;
      case Event::data:
        stored = code.data_bytes(reinterpret_cast<const uint8_t*>(part.data.data()) + e.value, e.length);
        break;
      case Event::zeros: stored = code.data_bytes(nullptr, e.length); break;
    }
    if (e.kind == Event::origin && debug) regions.push_back(code.region(e.section));
    if (!stored) {
      // As the line would have reported it in one thread.
      r.number = msg_out_of_memory;
      r.text = "new code block structure";
      r.flags = kLineError;
      catch_up(e.log_pos);
      diag.report(r);
    }
  }
  catch_up(part.log.size());
  if (debug) debug->append(part.debug, regions);
  stats.text_words += part.stats.text_words;
  stats.data_bytes = static_cast<int32_t>(static_cast<uint32_t>(stats.data_bytes) +
                                          static_cast<uint32_t>(part.stats.data_bytes));
}

}  // namespace

SecondPassResult second_pass_on_workers(FileSystem& fs, SourceReader& source, const std::string& name,
                                        const Pass1Products& products, CodeStore& code, Diagnostics& diag,
                                        OutBuf& log, int workers, const PassSetup& run, DebugCollector* debug) {
  SecondPassResult result;
  const std::vector<Checkpoint>& checkpoints = products.checkpoints;
  const PassShared shared{name, products, run, debug != nullptr};
  // Part 0 starts at the top with the state every pass starts with; part i
  // at checkpoint i - 1 with the state the first pass had there.
  const size_t parts = checkpoints.size() + 1;
  auto guess = [&](size_t i) { return i == 0 ? Location{} : checkpoints[i - 1].state; };
  auto part_end = [&](size_t i) { return i + 1 < parts ? checkpoints[i].offset : UINT64_MAX; };

  const size_t window = static_cast<size_t>(std::max(workers, 1)) * 2;
  std::deque<std::unique_ptr<Job>> inflight;
  std::unique_ptr<WorkerState> local;  // assembles parts whose start was wrong
  Location truth;
  bool ahead = true;  // parts are still assembled ahead by the workers
  bool source_left = true;
  size_t next = 0;
  WorkerPool pool(workers, fs);
  if (pool.size() == 0) ahead = false;  // no threads to be had: parts are assembled here
  while (source_left || !inflight.empty()) {
    // Read parts ahead: while their starts hold, as many as the window
    // takes; after a wrong start, one at a time.
    while (source_left && inflight.size() < (ahead ? window : 1)) {
      auto job = std::make_unique<Job>(shared);
      Part& p = job->part;
      p.start = guess(next);
      const uint64_t end = part_end(next);
      const uint64_t want = end > source.offset() ? end - source.offset() : 0;
      const size_t got = source.take(want == UINT64_MAX ? SIZE_MAX : static_cast<size_t>(want), p.source);
      bool last = false;
      if (got < want || end == UINT64_MAX) {
        last = true;
      } else if (!p.source.empty() && p.source.back() != '\n') {
        // The file is not the one the first pass read: end the part with its line.
        source.take_line_rest(p.source);
      }
      p.read_error = last && source.read_error();
      if (last && !p.read_error) p.whole = source.fingerprint();
      if (last) source_left = false;
      ++next;
      if (ahead) pool.submit(job.get());
      inflight.push_back(std::move(job));
    }
    if (inflight.empty()) break;
    Job* job = inflight.front().get();
    if (job->queued) pool.wait(job);
    const bool start_held = job->part.start == truth;
    if (job->queued && !job->ok) {
      // A worker could not do its part (no descriptor, no memory): the
      // others may hold what this thread now needs, so none is given more
      // work, and this thread waits for what they have before it does the
      // part itself.
      ahead = false;
      for (auto& other : inflight)
        if (other->queued) pool.wait(other.get());
    }
    if (!job->queued || !job->ok || !start_held) {
      if (job->queued && !start_held) ahead = false;
      if (!local) local = std::make_unique<WorkerState>(fs);
      job->part.start = truth;
      assemble_part(job->part, local->core, local->reports, shared);
      ++result.redone;
    }
    commit(job->part, code, diag, log, result.stats, debug);
    ++result.parts;
    truth = job->part.end;
    inflight.pop_front();
  }
  return result;
}

}  // namespace vorn
