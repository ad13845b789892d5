// The second pass cut into parts, assembled at once on worker threads and
// committed in order by this thread.
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "driver/statement_sinks.h"
#include "expand/origin.h"
#include "threads/parallel.h"
#include "threads/worker_pool.h"

namespace vorn {

namespace {

// One line of a part: the length of its listing text (which follows the
// text of the line before) and whether it has a code effect, which is then
// the next one of Part::effects. Most lines of a source are short and many
// put nothing into the code: a line costs four bytes, an effect 32.
struct LineEvent {
  static constexpr uint32_t kEffect = 0x80000000u;
  // A length of this or more stands in Part::long_lengths, in order.
  static constexpr uint32_t kLong = kEffect - 1;
  uint32_t bits = 0;
  uint32_t log_length() const { return bits & kLong; }
  bool has_effect() const { return (bits & kEffect) != 0; }
};

// What a line puts into the code, and the place a report of a store
// without room names.
struct EffectEvent {
  uint64_t value = 0;       // the region's address, the text word, the address offset, or where its data start
  uint32_t count = 0;       // data bytes, or the words of a block
  uint32_t file = 0;        // index into Part::files: the file being read
  uint32_t line = 0;        // its line number
  uint32_t body_line = 0;   // a line an expansion produced: its line in the body
  uint32_t expansion = 0;   // that expansion: 1 + index into Part::expansions (0: none)
  CodeEffect::Kind code = CodeEffect::Kind::none;
  Section section = Section::text;
  bool zeros = false;       // data bytes that are all zeros
};

// A report of a part, printed before the line `before` (an index into
// Part::lines; the size of Part::lines: after the last line).
struct KeptReport {
  size_t before = 0;
  int number = 0;
  int flags = 0;
  uint32_t file = 0;
  uint32_t line = 0;
  int column = 0;
  bool has_text = false;
  std::string text;
  bool has_context = false;
  std::string context;
  std::optional<ReportDetail> detail;  // for the machine channels
};

// One part of the main source and, once assembled, what it produced.
struct Part {
  PassState start;        // the state it is assembled from
  // Whether its lines take the words the first pass kept, which hold for
  // the first pass's locations: not when it is assembled from a start
  // other than its checkpoint's.
  bool kept_words = true;
  std::string source;      // its bytes, whole lines
  bool read_error = false; // the main source could not be read past it
  // The last part: what the whole main source gave, to be checked at its end.
  std::optional<Fingerprint> whole;

  TextBlock log;           // listing text (reports not included)
  std::vector<LineEvent> lines;
  std::vector<EffectEvent> effects;
  std::vector<uint64_t> long_lengths;
  std::vector<KeptReport> reports;
  std::string data;        // the bytes of data effects
  std::vector<std::string> files;  // names of the files its lines were read from
  DebugRecord debug;        // the debug information of its lines (when asked for)
  // How reports name the expansions its lines came from (the level's
  // description and chain).
  std::vector<std::pair<std::string, std::string>> expansions;
  PassState end;            // the state after its last line
  Statistics stats;

  void clear_results() {
    log.clear();
    lines.clear();
    effects.clear();
    long_lengths.clear();
    reports.clear();
    data.clear();
    files.clear();
    expansions.clear();
    debug.clear();
    end = PassState{};
    stats = Statistics{};
  }
};

// Takes a part's reports and statements: one event per line (its listing
// text written here, in the worker), the reports in order between them.
class Recorder final : public ReportSink, public StatementSink {
 public:
  explicit Recorder(Part& part) : part_(part) {}

  void report(const Report& r) override {
    part_.reports.push_back({part_.lines.size(), r.number, r.flags, file_index(r.place.file), r.place.line,
                             r.place.column, r.text.present(), std::string(r.text.view()), r.context.present(),
                             std::string(r.context.view()), {}});
    if (r.detail) part_.reports.back().detail = *r.detail;
  }
  void statement(const Statement& s) override {
    const size_t before = log_.size();
    list_line(log_, s.listed);
    LineEvent& line = part_.lines.emplace_back();
    const size_t length = log_.size() - before;
    if (length >= LineEvent::kLong) {
      line.bits = LineEvent::kLong;
      part_.long_lengths.push_back(length);
    } else {
      line.bits = static_cast<uint32_t>(length);
    }
    const CodeEffect& c = s.code;
    if (c.kind == CodeEffect::Kind::none) return;
    line.bits |= LineEvent::kEffect;
    EffectEvent& e = part_.effects.emplace_back();
    const Origin& origin = *s.origin;
    e.file = file_index(origin.file);
    e.line = origin.line;
    if (origin.expanded) {
      e.body_line = origin.body_line;
      // Consecutive lines mostly come from one expansion: its name is kept once.
      if (part_.expansions.empty() || part_.expansions.back().first != origin.level->description ||
          part_.expansions.back().second != origin.level->chain)
        part_.expansions.emplace_back(origin.level->description, origin.level->chain);
      e.expansion = static_cast<uint32_t>(part_.expansions.size());
    }
    e.code = c.kind;
    e.section = c.section;
    switch (c.kind) {
      case CodeEffect::Kind::none: break;
      case CodeEffect::Kind::origin:
      case CodeEffect::Kind::text_word: e.value = c.value; break;
      case CodeEffect::Kind::address_offset: e.value = static_cast<uint32_t>(c.offset); break;
      case CodeEffect::Kind::data_bytes:
        e.count = c.count;
        e.zeros = c.bytes == nullptr;
        e.value = part_.data.size();
        if (c.bytes) part_.data.append(reinterpret_cast<const char*>(c.bytes), c.count);
        break;
      case CodeEffect::Kind::text_words:
        e.count = c.count;
        e.value = part_.data.size();
        part_.data.append(reinterpret_cast<const char*>(c.bytes), size_t{c.count} * 4);
        break;
    }
  }
  // The listing text, once the part is assembled.
  TextBlock take_log() { return log_.take(); }

 private:
  uint32_t file_index(std::string_view file) {
    if (part_.files.empty() || part_.files.back() != file) part_.files.emplace_back(file);
    return static_cast<uint32_t>(part_.files.size() - 1);
  }
  Part& part_;
  OutBuf log_;  // in memory
};

// What every part of one second pass shares.
struct PassShared {
  const std::string& name;
  const Pass1Products& products;
  const RunSetup& run;
  bool debug;  // each part keeps the debug information of its lines
};

// Assembles `part` with `core`, whose reports reach `forward`.
void assemble_part(Part& part, LineAssembler& core, WorkerState::Forward& forward, const PassShared& shared) {
  const std::string& name = shared.name;
  part.clear_results();
  Recorder recorder(part);
  forward.to = &recorder;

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
  // Each statement to the recorder, then to the part's debug record.
  struct WithDebug final : StatementSink {
    StatementSink& first;
    StatementSink& second;
    WithDebug(StatementSink& a, StatementSink& b) : first(a), second(b) {}
    void statement(const Statement& s) override {
      first.statement(s);
      second.statement(s);
    }
  } with_debug(recorder, part.debug);
  SecondPass pass = SecondPass::over(shared.products, recorder);
  if (!part.kept_words) pass.words = nullptr;
  if (shared.debug) {
    pass.statements = &with_debug;
    pass.definitions = &part.debug;
  }
  core.begin(pass, shared.run, std::move(reader), name, part.start);
  core.run();
  forward.to = nullptr;
  part.end = core.state();
  part.stats = core.statistics();
  part.log = recorder.take_log();
}

struct Job final : PoolTask {
  explicit Job(const PassShared& shared) : shared(shared) {}
  void run(WorkerState& worker) override { assemble_part(part, worker.core, worker.reports, shared); }
  const PassShared& shared;
  Part part;
  bool here = false;    // taken back and assembled by this thread, from the guessed start
  bool failed = false;  // taken back, and this thread could not do it (as a worker could not)
};

// Prints and performs what a part produced, line by line. Its listing text
// goes to the log in as few writes as possible: held back until a report
// is printed, which must follow exactly the text of the lines before it; a
// text no report cuts is handed over whole.
void commit(Part& part, CodeStore& code, Diagnostics& diag, OutBuf& log, Statistics& stats, DebugCollector* debug) {
  // The regions the part's debug record numbers: those open at its start,
  // then the one each of its origins opened.
  std::vector<const CodeBlock*> regions;
  if (debug) regions = {code.region(Section::text), code.region(Section::data)};
  size_t written = 0;  // of part.log
  size_t listed = 0;   // the end of the listing text of the lines so far
  auto catch_up = [&] {
    log.write(part.log.data() + written, listed - written);
    written = listed;
  };
  size_t next_report = 0;
  auto reports_before = [&](size_t line) {
    for (; next_report < part.reports.size() && part.reports[next_report].before == line; ++next_report) {
      const KeptReport& k = part.reports[next_report];
      Report r;
      r.number = k.number;
      r.text = k.has_text ? ReportText(std::string_view(k.text)) : ReportText();
      r.context = k.has_context ? ReportText(std::string_view(k.context)) : ReportText();
      r.flags = k.flags;
      r.place = {part.files[k.file], k.line, k.column};
      r.detail = k.detail ? &*k.detail : nullptr;
      catch_up();
      diag.report(r);
    }
  };
  std::string context;
  size_t next_effect = 0;
  size_t next_long = 0;
  for (size_t i = 0; i < part.lines.size(); ++i) {
    reports_before(i);
    const LineEvent line = part.lines[i];
    if (line.has_effect()) {
      const EffectEvent& e = part.effects[next_effect++];
      CodeEffect c;
      c.kind = e.code;
      c.section = e.section;
      c.value = static_cast<uint32_t>(e.value);
      c.offset = static_cast<int32_t>(static_cast<uint32_t>(e.value));
      c.count = e.count;
      if ((e.code == CodeEffect::Kind::data_bytes && !e.zeros) || e.code == CodeEffect::Kind::text_words)
        c.bytes = reinterpret_cast<const uint8_t*>(part.data.data()) + e.value;
      if (!c.apply(code)) {
        // As the line would have reported it in one thread.
        OriginLevel level;
        Origin origin;
        origin.file = part.files[e.file];
        origin.line = e.line;
        if (e.expansion != 0) {
          level.description = part.expansions[e.expansion - 1].first;
          level.chain = part.expansions[e.expansion - 1].second;
          origin.level = &level;
          origin.body_line = e.body_line;
          origin.expanded = true;
        }
        catch_up();
        std::string text;
        diag.report(code_store_full(origin, code, context, text));
      }
      if (debug && e.code == CodeEffect::Kind::origin) regions.push_back(code.region(e.section));
    }
    listed += line.log_length() == LineEvent::kLong ? part.long_lengths[next_long++] : line.log_length();
  }
  reports_before(part.lines.size());
  listed = part.log.size();
  if (written == 0) {
    log.write_block(std::move(part.log));  // the whole text at once, not copied when it is large
  } else {
    catch_up();
  }
  if (debug) debug->append(part.debug, regions);
  stats.text_words += part.stats.text_words;
  stats.data_bytes = static_cast<int32_t>(static_cast<uint32_t>(stats.data_bytes) +
                                          static_cast<uint32_t>(part.stats.data_bytes));
}

}  // namespace

SecondPassResult second_pass_on_workers(FileSystem& fs, SourceReader& source, const std::string& name,
                                        const Pass1Products& products, CodeStore& code, Diagnostics& diag,
                                        OutBuf& log, int workers, const RunSetup& run, DebugCollector* debug) {
  SecondPassResult result;
  const std::vector<Checkpoint>& checkpoints = products.checkpoints;
  const PassShared shared{name, products, run, debug != nullptr};
  // Part 0 starts at the top with the state every pass starts with; part i
  // at checkpoint i - 1 with the state the first pass had there.
  const size_t parts = checkpoints.size() + 1;
  // The reports on expanded lines the first pass counted (warnings) are not
  // this pass's: a part is guessed to start with none before it.
  auto guess = [&](size_t i) {
    PassState start = i == 0 ? PassState{} : checkpoints[i - 1].state;
    start.input.expansion_reports = 0;
    return start;
  };
  auto part_end = [&](size_t i) { return i + 1 < parts ? checkpoints[i].offset : UINT64_MAX; };

  // Two parts a worker, and two for this thread to take back.
  const size_t window = static_cast<size_t>(std::max(workers, 1)) * 2 + 2;
  std::deque<std::unique_ptr<Job>> inflight;
  std::unique_ptr<WorkerState> local;  // assembles parts whose start was wrong
  // Assembles parts ahead while the workers have the first one.
  std::unique_ptr<WorkerFileSystem> helper_fs;
  std::unique_ptr<WorkerState> helper;
  PassState truth;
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
    // While a worker has the first part, this thread takes back the next
    // part no worker has started and assembles it, as a worker would: its
    // file system fails an open for want of resources rather than report
    // it, and such a part is left to be done in order below.
    while (job->queued && !pool.finished(job)) {
      Job* spare = nullptr;
      for (size_t k = 1; k < inflight.size() && !spare; ++k)
        if (inflight[k]->queued && pool.take_back(inflight[k].get())) spare = inflight[k].get();
      if (!spare) break;
      if (!helper) {
        helper_fs = std::make_unique<WorkerFileSystem>(fs);
        helper = std::make_unique<WorkerState>(*helper_fs);
      }
      try {
        assemble_part(spare->part, helper->core, helper->reports, shared);
        spare->here = true;
      } catch (...) {
        helper->core.release_files();
        helper->reports.to = nullptr;
        spare->failed = true;
      }
    }
    if (job->queued) pool.wait(job);
    const bool start_held = job->part.start == truth;
    const bool assembled = job->here || (job->queued && job->ok);
    if ((job->queued && !job->ok) || job->failed) {
      // A worker (or this thread, ahead) could not do its part (no
      // descriptor, no memory): the others may hold what this thread now
      // needs, so none is given more work, and this thread waits for what
      // they have before it does the part itself.
      ahead = false;
      for (auto& other : inflight)
        if (other->queued) pool.wait(other.get());
    }
    if (!assembled || !start_held) {
      if ((job->queued || job->here) && !start_held) ahead = false;
      if (!local) local = std::make_unique<WorkerState>(fs);
      job->part.kept_words = start_held;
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
