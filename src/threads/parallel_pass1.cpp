// The first pass with its instruction lines checked on worker threads.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "threads/parallel.h"
#include "threads/worker_pool.h"

namespace vorn {

namespace {

// Keeps the reports of the trial, in order, to be handed on once it has
// succeeded; an error (or any report, unless warnings may be kept) or a
// refused batch stops the pass (the trial is dropped). Only this thread's
// line assembler reports here: a deferred line with anything to report is
// refused instead, so the reports kept are those a run in one thread makes,
// in its order, as long as every batch is accepted.
class ReportKeeper final : public ReportSink {
 public:
  explicit ReportKeeper(bool keep_warnings) : keep_warnings_(keep_warnings) {}
  void report(const Report& r) override {
    if (!keep_warnings_ || (r.flags & rf_error)) {
      raised_ = true;
      return;
    }
    Kept& k = kept_.emplace_back();
    k.number = r.number;
    k.flags = r.flags;
    k.file = std::string(r.place.file);
    k.line = r.place.line;
    k.column = r.place.column;
    k.has_text = r.text.present();
    k.text = std::string(r.text.view());
    k.has_context = r.context.present();
    k.context = std::string(r.context.view());
    if (r.detail) k.detail = *r.detail;
  }
  bool stop_requested() const override { return raised_ || (refused && *refused); }
  // Hands every report kept to `to`, in order.
  void replay(ReportSink& to) const {
    for (const Kept& k : kept_) {
      Report r;
      r.number = k.number;
      r.flags = k.flags;
      r.place = {k.file, k.line, k.column};
      r.text = k.has_text ? ReportText(std::string_view(k.text)) : ReportText();
      r.context = k.has_context ? ReportText(std::string_view(k.context)) : ReportText();
      r.detail = k.detail ? &*k.detail : nullptr;
      to.report(r);
    }
  }
  const bool* refused = nullptr;

 private:
  struct Kept {
    int number = 0;
    int flags = 0;
    std::string file;
    uint32_t line = 0;
    int column = 0;
    bool has_text = false;
    std::string text;
    bool has_context = false;
    std::string context;
    std::optional<ReportDetail> detail;
  };
  const bool keep_warnings_;
  bool raised_ = false;
  std::deque<Kept> kept_;
};

// Instruction lines to check, each with the instruction set in force.
// Lines of the main source are checked where its reader holds them (it has
// read the whole file, and lives until every batch is done); other lines
// (of includes, of expansions) are copied into the batch, each followed by
// an end mark.
struct Batch final : PoolTask {
  struct Line {
    const char* text;   // in place; null: at `offset` in `bytes`
    size_t offset;
    size_t length;      // up to the end mark
    size_t keyword_at;  // where the mnemonic's scan starts
    InstructionSet isa;
  };
  std::string bytes;  // the copied lines, one after the other
  std::vector<Line> lines;
  bool accepted = false;

  bool check(InstructionChecker& checker) const {
    for (const Line& l : lines) {
      const std::string_view text(l.text ? l.text : bytes.data() + l.offset, l.length);
      if (!checker.check(text, l.keyword_at, l.isa)) return false;
    }
    return true;
  }
  void run(WorkerState& worker) override { accepted = check(worker.checker); }
};

// Takes the instruction lines of the first pass in batches to the workers.
class Trial final : public InstructionDeferral {
 public:
  // `main` holds the whole main source, whose lines are left where it has
  // them.
  Trial(FileSystem& fs, int workers, size_t batch_lines, const SourceReader* main)
      : fs_(fs), workers_(workers), batch_lines_(std::max<size_t>(batch_lines, 1)), main_(main) {}
  ~Trial() {
    // Every batch a worker has is done before the lines it reads can go.
    for (auto& b : inflight_)
      if (b->queued) pool_->wait(b.get());
  }

  // Set once a batch was refused.
  const bool& failed() const { return rejected_; }
  void instruction(std::string_view line, size_t keyword_at, InstructionSet isa) override {
    if (rejected_) return;
    if (!open_) {
      open_ = std::make_unique<Batch>();
      open_->lines.reserve(batch_lines_);
    }
    if (main_ && main_->holds(line.data())) {
      open_->lines.push_back({line.data(), 0, line.size(), keyword_at, isa});
    } else {
      if (open_->bytes.empty()) open_->bytes.reserve(batch_lines_ * 32);  // about a line's length each
      open_->lines.push_back({nullptr, open_->bytes.size(), line.size(), keyword_at, isa});
      open_->bytes.append(line);
      open_->bytes.push_back(static_cast<char>(SourceReader::kEndMark));
    }
    if (open_->lines.size() >= batch_lines_) submit();
  }
  // Waits for every batch: true when every line was accepted.
  bool finish() {
    submit();
    while (!rejected_ && !inflight_.empty()) retire();
    return !rejected_;
  }

 private:
  void submit() {
    if (!open_) return;
    // The threads start with the first full batch: a pass of fewer lines
    // checks them here, at the end.
    if (!pool_ && open_->lines.size() >= batch_lines_) pool_ = std::make_unique<WorkerPool>(workers_, fs_);
    if (pool_ && pool_->size() > 0) pool_->submit(open_.get());
    inflight_.push_back(std::move(open_));
    while (inflight_.size() > static_cast<size_t>(workers_) * 2 && !rejected_) retire();
  }
  void retire() {
    Batch& b = *inflight_.front();
    if (b.queued) pool_->wait(&b);
    bool accepted = b.accepted && b.ok;
    if (!b.queued || !b.ok) accepted = check_here(b);  // no worker did it
    if (!accepted) rejected_ = true;
    inflight_.pop_front();
  }
  bool check_here(const Batch& b) { return b.check(local_); }

  FileSystem& fs_;
  const int workers_;
  const size_t batch_lines_;
  const SourceReader* main_;
  bool rejected_ = false;
  std::unique_ptr<Batch> open_;
  std::deque<std::unique_ptr<Batch>> inflight_;
  InstructionChecker local_;
  std::unique_ptr<WorkerPool> pool_;  // last: its threads stop before the batches go
};

}  // namespace

std::optional<Pass1Products> first_pass_on_workers(FileSystem& fs, std::unique_ptr<SourceReader> source,
                                                   const std::string& name, uint32_t part_lines, int workers,
                                                   const RunSetup& run, const SymbolTable& predefined,
                                                   ReportSink& reports, bool keep_warnings) {
  auto products = std::make_unique<Pass1Products>();
  products->symbols = predefined;
  // The whole source, read behind this thread as it takes the lines: they
  // go to the workers where they are. A read error shows where the bytes
  // end, as when reading in chunks.
  source->read_behind();
  const SourceReader* main = source.get();
  ReportKeeper flag(keep_warnings);
  LineAssembler core(fs, flag);  // before the trial: its reader outlives every batch
  Trial trial(fs, workers, part_lines, main);
  flag.refused = &trial.failed();
  core.begin(FirstPass{products.get(), part_lines, &trial}, run, std::move(source), name, PassState{});
  core.run();  // stops at the first error or refused batch: no use going on
  // A file that grew while it was read is read again, in one thread.
  if (flag.stop_requested() || !trial.finish() || main->cut_short()) return std::nullopt;
  flag.replay(reports);
  return std::move(*products);
}

}  // namespace vorn
