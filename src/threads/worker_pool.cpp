#include "threads/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "io/thread_budget.h"

namespace vorn {

std::unique_ptr<SourceStream> WorkerFileSystem::open_read(const std::string& path) {
  errno = 0;
  auto stream = fs_.open_read(path);
  if (!stream && (errno == EMFILE || errno == ENFILE || errno == ENOMEM)) throw LacksResources{};
  return stream;
}

WorkerPool::WorkerPool(int count, FileSystem& fs) : fs_(fs) {
  try {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // The threads started so far do the work.
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  work_cv_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::submit(PoolTask* task) {
  {
    std::lock_guard<std::mutex> lock(m_);
    task->queued = true;
    queue_.push_back(task);
  }
  work_cv_.notify_one();
}

void WorkerPool::wait(PoolTask* task) {
  std::unique_lock<std::mutex> lock(m_);
  done_cv_.wait(lock, [task] { return task->done; });
}

bool WorkerPool::take_back(PoolTask* task) {
  std::lock_guard<std::mutex> lock(m_);
  auto it = std::find(queue_.begin(), queue_.end(), task);
  if (it == queue_.end()) return false;
  queue_.erase(it);
  task->queued = false;
  return true;
}

bool WorkerPool::finished(PoolTask* task) {
  std::lock_guard<std::mutex> lock(m_);
  return task->done;
}

void WorkerPool::work() {
  // Without memory for its own state the thread takes tasks only to fail
  // them: the submitting thread does them itself.
  std::unique_ptr<WorkerFileSystem> fs;
  std::unique_ptr<WorkerState> state;
  try {
    fs = std::make_unique<WorkerFileSystem>(fs_);
    state = std::make_unique<WorkerState>(*fs);
  } catch (...) {
    state.reset();
  }
  for (;;) {
    PoolTask* task;
    {
      std::unique_lock<std::mutex> lock(m_);
      work_cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = queue_.front();
      queue_.pop_front();
    }
    bool ok = false;
    if (state) {
      try {
        task->run(*state);
        ok = true;
      } catch (...) {
        // The part is handed back: its open includes are closed now, so
        // that the thread that does it instead has the descriptors.
        state->core.release_files();
      }
      state->reports.to = nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      task->ok = ok;
      task->done = true;
    }
    done_cv_.notify_all();
  }
}

int worker_count(int wanted) {
  int n = wanted;
  if (n < 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    n = cores <= 1 ? 0 : static_cast<int>(std::min(cores - 1, 16u));
  }
  return std::min(n, thread_budget());
}

}  // namespace vorn
