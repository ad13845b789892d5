#include "io/interrupt.h"

#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <sys/resource.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vorn {

namespace {

// The temporaries not yet settled, and who may touch them.
//
// Creating, renaming and removing a temporary and the signal handler's
// clean-up exclude each other through `owner`: a file operation holds it as
// kBusy (with the interrupt signals blocked in its thread, so the handler
// never waits for its own thread), the handler takes it from kIdle to
// kCleaning and leaves it at kCleaned for good. So the handler never sees a
// file created but not yet entered, nor a temporary renamed (now the
// finished file) but still entered; and the table itself is only read or
// written by the holder, which makes plain members enough.
//
// A lock-free atomic int and fixed arrays: nothing here allocates, and all
// the handler does is async-signal-safe.
enum : int { kIdle, kBusy, kCleaning, kCleaned };

// One more temporary at a time than any run has open.
constexpr int kSlots = 16;

struct Slot {
  bool used;
  char path[PATH_MAX];  // as given to the file system, relative or not
};

struct Temporaries {
  std::atomic<int> owner;
  Slot slots[kSlots];
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

constinit Temporaries g_temporaries{};

const int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kInterruptSignals) sigaddset(&set, sig);
  return set;
}

// A tenth of a millisecond: what a holder of `owner` needs is one system
// call (open, rename or unlink).
void pause_briefly() {
  struct timespec ts = {0, 100000};
  nanosleep(&ts, nullptr);
}

// Holds `owner` for one file operation, the interrupt signals blocked in
// this thread meanwhile (a signal that comes is handled when it ends).
class FileOperation {
 public:
  FileOperation() {
    const sigset_t set = interrupt_set();
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
    int expected = kIdle;
    while (!g_temporaries.owner.compare_exchange_weak(expected, kBusy, std::memory_order_acquire)) {
      // Another thread's operation, or the handler (then the process is
      // about to end).
      expected = kIdle;
      pause_briefly();
    }
  }
  ~FileOperation() {
    g_temporaries.owner.store(kIdle, std::memory_order_release);
    pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
  }
  FileOperation(const FileOperation&) = delete;
  FileOperation& operator=(const FileOperation&) = delete;

 private:
  sigset_t saved_;
};

Slot* find_slot(const char* path) {
  for (Slot& s : g_temporaries.slots)
    if (s.used && std::strcmp(s.path, path) == 0) return &s;
  return nullptr;
}

// Sets what `sig` does to `handler` (SIG_DFL, SIG_IGN), no signal blocked
// meanwhile. Safe in a signal handler.
void set_signal_action(int sig, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

extern "C" void on_interrupt(int sig) {
  // Clean up once; a handler on a second thread waits until that is done,
  // so that neither ends the process while files are still being removed.
  int expected = kIdle;
  for (;;) {
    if (g_temporaries.owner.compare_exchange_weak(expected, kCleaning, std::memory_order_acquire)) {
      for (Slot& s : g_temporaries.slots) {
        if (s.used) ::unlink(s.path);
        s.used = false;
      }
      g_temporaries.owner.store(kCleaned, std::memory_order_release);
      break;
    }
    if (expected == kCleaned) break;
    expected = kIdle;
    pause_briefly();
  }
  // End as the signal would have ended the process without a handler, so
  // that the parent sees death by this signal.
  set_signal_action(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);
}

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

bool open_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (is_open(fd)) continue;
    // The lowest free number: fd itself, as those below it are open.
    const int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got < 0) return false;
    if (got != fd) {
      if (dup2(got, fd) < 0) return false;
      close(got);
    }
  }
  return true;
}

// Under a limit on the address space (ulimit -v) every thread allocates
// from the one arena of the main thread: an arena of its own reserves 64 MiB
// of address space per thread, so the worker threads, and even the threads
// that write files behind, would fail a run that fits in one thread.
void share_memory_arena_under_limit() {
  struct rlimit rl;
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);
}

void install_interrupt_handlers() {
  struct sigaction act;
  std::memset(&act, 0, sizeof act);
  act.sa_handler = on_interrupt;
  // The handler is never interrupted by another of its signals.
  act.sa_mask = interrupt_set();
  for (int sig : kInterruptSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &act, nullptr);
  }
}

}  // namespace

bool start_up(const char* program) {
  if (!open_standard_descriptors()) {
    if (is_open(2)) {
      const char* tail = ": cannot open /dev/null for a closed standard input, output or error\n";
      if (write(2, program, std::strlen(program)) < 0 || write(2, tail, std::strlen(tail)) < 0) {
        // nowhere else to say it
      }
    }
    return false;
  }
  // Past a limit on file sizes (ulimit -f) a write fails with EFBIG and
  // takes the error path, instead of the signal ending the process.
  set_signal_action(SIGXFSZ, SIG_IGN);
  share_memory_arena_under_limit();
  // A console that is a pipe closed by its reader (vornasm ... | head -1):
  // the write fails with EPIPE and takes the error path, instead of the
  // process ending with its temporaries left behind.
  set_signal_action(SIGPIPE, SIG_IGN);
  install_interrupt_handlers();
  return true;
}

int create_temporary(std::string& templ) {
  if (templ.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  FileOperation op;
  Slot* slot = nullptr;
  for (Slot& s : g_temporaries.slots) {
    if (!s.used) {
      slot = &s;
      break;
    }
  }
  if (!slot) {
    errno = EMFILE;
    return -1;
  }
  const int fd = mkostemp(templ.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  std::memcpy(slot->path, templ.c_str(), templ.size() + 1);
  slot->used = true;
  return fd;
}

bool settle_temporary(const std::string& temp, const std::string& final_path) {
  FileOperation op;
  if (::rename(temp.c_str(), final_path.c_str()) != 0) return false;
  if (Slot* s = find_slot(temp.c_str())) s->used = false;
  return true;
}

size_t settle_temporaries(const std::vector<std::pair<std::string, std::string>>& moves) {
  FileOperation op;
  size_t done = 0;
  for (const auto& [temp, final_path] : moves) {
    if (::rename(temp.c_str(), final_path.c_str()) != 0) break;
    if (Slot* s = find_slot(temp.c_str())) s->used = false;
    ++done;
  }
  return done;
}

void remove_temporary(const std::string& path) {
  FileOperation op;
  ::unlink(path.c_str());
  if (Slot* s = find_slot(path.c_str())) s->used = false;
}

}  // namespace vorn
