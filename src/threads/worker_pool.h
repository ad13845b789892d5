// Worker threads, each with a line assembler of its own, taking tasks from
// a queue in order. A task that throws is marked failed; the thread that
// submitted it then does its work itself.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "diag/report.h"
#include "driver/line_assembler.h"
#include "io/filesystem.h"

namespace vorn {

// What a worker thread keeps from task to task: its line assembler, whose
// reports go wherever the current task points them.
struct WorkerState {
  explicit WorkerState(FileSystem& fs) : core(fs, reports) {}
  struct Forward final : ReportSink {
    void report(const Report& r) override {
      if (to) to->report(r);
    }
    ReportSink* to = nullptr;
  } reports;
  LineAssembler core;
};

struct PoolTask {
  virtual ~PoolTask() = default;
  virtual void run(WorkerState& worker) = 0;
  bool queued = false;  // handed to the workers
  bool done = false;    // a worker has finished it (guarded by the pool lock)
  bool ok = false;      // and run() returned normally
};

class WorkerPool {
 public:
  // Starts up to `count` threads: fewer (maybe none) when the system will
  // not give more.
  WorkerPool(int count, FileSystem& fs);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  size_t size() const { return threads_.size(); }
  void submit(PoolTask* task);
  void wait(PoolTask* task);

 private:
  void work();

  FileSystem& fs_;
  std::mutex m_;
  std::condition_variable work_cv_;
  std::condition_variable done_cv_;
  std::deque<PoolTask*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Worker threads to use when `wanted` is -1 (as many as the machine offers:
// one fewer than its cores, at most 16, fewer under a limit on the address
// space) or a count (still bounded by that limit).
int worker_count(int wanted);

}  // namespace vorn
