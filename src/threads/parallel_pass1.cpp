// The first pass with its instruction lines checked on worker threads.
#include <deque>
#include <memory>

#include "threads/parallel.h"
#include "threads/worker_pool.h"

namespace vorn {

namespace {

// Notes that something was reported, and nothing else.
struct ReportNoticed final : ReportSink {
  void report(const Report&) override { raised = true; }
  bool raised = false;
};

// Instruction lines to check, each with the instruction set in force.
struct Batch final : PoolTask {
  struct Line {
    size_t offset;      // in bytes
    size_t length;      // up to the end mark
    size_t keyword_at;  // where the mnemonic's scan starts
    InstructionSet isa;
  };
  std::string bytes;  // the lines, one after the other
  std::vector<Line> lines;
  bool accepted = false;

  bool check(LineAssembler& core, ReportNoticed& flag) const {
    for (const Line& l : lines) {
      const std::string_view text(bytes.data() + l.offset, l.length);
      if (!core.check_instruction(text, l.keyword_at, l.isa) || flag.raised) return false;
    }
    return true;
  }
  void run(WorkerState& worker) override {
    ReportNoticed flag;
    worker.reports.to = &flag;
    accepted = check(worker.core, flag);
  }
};

class Trial {
 public:
  Trial(FileSystem& fs, int workers, size_t batch_lines)
      : fs_(fs), workers_(workers), batch_lines_(std::max<size_t>(batch_lines, 1)), pool_(workers, fs) {}

  bool failed() const { return rejected_; }
  void defer(const LineAssembler& core) {
    if (!open_) open_ = std::make_unique<Batch>();
    const std::string_view line = core.line();
    open_->lines.push_back({open_->bytes.size(), line.size(), core.keyword_at(), core.location().isa});
    open_->bytes.append(line);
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
    if (pool_.size() > 0) pool_.submit(open_.get());
    inflight_.push_back(std::move(open_));
    while (inflight_.size() > static_cast<size_t>(workers_) * 2 && !rejected_) retire();
  }
  void retire() {
    Batch& b = *inflight_.front();
    if (b.queued) pool_.wait(&b);
    bool accepted = b.accepted && b.ok;
    if (!b.queued || !b.ok) accepted = check_here(b);  // no worker did it
    if (!accepted) rejected_ = true;
    inflight_.pop_front();
  }
  bool check_here(const Batch& b) {
    if (!local_) local_ = std::make_unique<LineAssembler>(fs_, local_flag_);
    local_flag_.raised = false;
    return b.check(*local_, local_flag_);
  }

  FileSystem& fs_;
  const int workers_;
  const size_t batch_lines_;
  bool rejected_ = false;
  std::unique_ptr<Batch> open_;
  std::deque<std::unique_ptr<Batch>> inflight_;
  ReportNoticed local_flag_;
  std::unique_ptr<LineAssembler> local_;
  WorkerPool pool_;  // last: its threads stop before the batches go
};

}  // namespace

std::optional<Pass1Products> first_pass_on_workers(FileSystem& fs, std::unique_ptr<SourceReader> source,
                                                   const std::string& name, uint32_t part_lines, int workers,
                                                   const RunSetup& run, const SymbolTable& predefined) {
  auto products = std::make_unique<Pass1Products>();
  products->symbols = predefined;
  ReportNoticed flag;
  LineAssembler core(fs, flag);
  core.begin(FirstPass{products.get(), part_lines}, run, std::move(source), name, PassState{});
  Trial trial(fs, workers, part_lines);
  while (core.next_line()) {
    if (core.kind() == LineKind::instruction) {
      trial.defer(core);
      core.count_instruction();
    } else {
      core.finish_line();
    }
    if (flag.raised || trial.failed()) return std::nullopt;  // no use going on
  }
  if (flag.raised || !trial.finish()) return std::nullopt;
  return std::move(*products);
}

}  // namespace vorn
