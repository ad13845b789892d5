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

// The file system as a worker thread sees it: an open that fails for want of
// the process's resources (descriptors, memory) rather than for the file's
// sake throws, so that the task fails and the thread that submitted it does
// the work itself, as a run in one thread would.
class WorkerFileSystem final : public FileSystem {
 public:
  explicit WorkerFileSystem(FileSystem& fs) : fs_(fs) {}
  struct LacksResources {};
  std::unique_ptr<SourceStream> open_read(const std::string& path) override;
  std::unique_ptr<OutBuf> open_write(const std::string& path) override { return fs_.open_write(path); }
  std::unique_ptr<OutBuf> open_temp(const std::string& final_path, std::string& temp_path) override {
    return fs_.open_temp(final_path, temp_path);
  }
  bool rename_over(const std::string& temp_path, const std::string& final_path) override {
    return fs_.rename_over(temp_path, final_path);
  }
  void remove(const std::string& path) override { fs_.remove(path); }
  bool same_file(const std::string& a, const std::string& b) override { return fs_.same_file(a, b); }
  bool special_file(const std::string& path) override { return fs_.special_file(path); }

 private:
  FileSystem& fs_;
};

// What a worker thread keeps from task to task: its line assembler, whose
// reports go wherever the current task points them, and its checker of
// first-pass instruction lines.
struct WorkerState {
  explicit WorkerState(FileSystem& fs) : core(fs, reports) {}
  struct Forward final : ReportSink {
    void report(const Report& r) override {
      if (to) to->report(r);
    }
    ReportSink* to = nullptr;
  } reports;
  LineAssembler core;
  InstructionChecker checker;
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
  // Takes `task` back when no worker has started it: true then, and it is
  // no longer queued (the caller does it, or not).
  bool take_back(PoolTask* task);
  // Whether a worker has finished `task`.
  bool finished(PoolTask* task);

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
