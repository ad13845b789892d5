// The promises both programs make about their outputs, with the built
// programs on real files, in surroundings that go wrong:
//  - a file-size limit (ulimit -f) gives an error, not death by SIGXFSZ;
//  - SIGINT, SIGTERM or SIGHUP while a large file is written leaves no
//    temporary and the earlier file as it was, and ends the process by that
//    signal (a signal ignored at start stays ignored);
//  - names as long as the file system allows work, the temporary's too;
//  - closed standard descriptors are not taken by an output file;
//  - sources that are not regular files (FIFO, pipe, device, folder) are
//    refused at once; links to regular files still work;
//  - vorncod -o: "-", links (which stay links), FIFOs and devices (written
//    directly), standard output under another name;
//  - vorncod under a limit on its address space, or on an input that never
//    ends, stops with one line on standard error.
// Every case checks the exit status (never death by a signal, but where a
// signal is the point), the console, and what each folder holds afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hostile_expect.h"

namespace {

using namespace vorn::test_files;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAsan = true;
#else
constexpr bool kAsan = false;
#endif

// vorncod is built beside vornasm.
std::string vorncod_bin() {
  const std::string v = VORNASM_BIN;
  return v.substr(0, v.rfind('/') + 1) + "vorncod";
}

bool is_link(const std::string& path, const std::string& target) {
  char buf[4096];
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n >= 0 && std::string(buf, static_cast<size_t>(n)) == target;
}

// Names in `dir` that are temporaries of either program (or of the naming
// the programs once used, NAME.tmpXXXXXX).
std::vector<std::string> temporaries(const std::string& dir) {
  std::vector<std::string> t;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n.rfind(".vornasm-", 0) == 0 || n.rfind(".vorncod-", 0) == 0 || n.find(".tmp") != std::string::npos)
        t.push_back(n);
    }
    ::closedir(d);
  }
  return t;
}

// A fresh folder for one test (tests run in parallel): `dir` holds the
// files under test, `root` the captured standard output and error.
struct Workspace {
  std::string root, dir;
  int captures = 0;
  Workspace() {
    char templ[] = "/tmp/vornasm-reliab-XXXXXX";
    root = ::mkdtemp(templ);
    ::chmod(root.c_str(), 0755);
    dir = root + "/d";
    ::mkdir(dir.c_str(), 0755);
  }
  ~Workspace() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
};

// How a program is started.
struct Start {
  std::vector<int> closed;         // standard descriptors closed at start
  rlim_t file_size = 0;            // RLIMIT_FSIZE in bytes, 0 none
  rlim_t address_space = 0;        // RLIMIT_AS in bytes, 0 none
  std::vector<int> ignored;        // signals ignored at start (as by nohup)
  int stdin_fd = -1;               // standard input, else /dev/null
  rlim_t open_files = 0;           // RLIMIT_NOFILE, 0 none
  const char* threads = nullptr;   // VORNASM_THREADS, null: as the test has it
};

Start limited_file_size(rlim_t bytes) {
  Start s;
  s.file_size = bytes;
  return s;
}

struct Child {
  pid_t pid = -1;
  std::string out_path, err_path;
};

struct Result {
  bool exited = false;
  int status = -1;      // exit status when exited
  int signal = 0;       // the signal that ended it, 0 none
  bool timed_out = false;
  std::string out, err;
};

std::string describe(const Result& r) {
  std::string d;
  if (r.timed_out) d = "timed out; ";
  if (r.signal != 0) d += "killed by signal " + std::to_string(r.signal) + " (" + strsignal(r.signal) + "); ";
  if (r.exited) d += "exit status " + std::to_string(r.status) + "; ";
  return d + "stderr: " + r.err;
}

// Starts `program` with `args` in `ws.dir`.
Child start(Workspace& ws, const std::string& program, const std::vector<std::string>& args, const Start& s = {}) {
  Child c;
  const int n = ++ws.captures;
  c.out_path = ws.root + "/out" + std::to_string(n);
  c.err_path = ws.root + "/err" + std::to_string(n);
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The environment of the test, where AddressSanitizer is built in with a
  // bound on the memory of the program: should a refusal below fail, an
  // endless input must not take the machine's memory.
  std::vector<std::string> env_words;
  bool asan_options = false;
  for (char** e = environ; *e; ++e) {
    env_words.emplace_back(*e);
    if (kAsan && env_words.back().rfind("ASAN_OPTIONS=", 0) == 0) {
      env_words.back() += ":hard_rss_limit_mb=4096";
      asan_options = true;
    }
  }
  if (kAsan && !asan_options) env_words.emplace_back("ASAN_OPTIONS=hard_rss_limit_mb=4096");
  if (s.threads) {
    std::erase_if(env_words, [](const std::string& w) { return w.rfind("VORNASM_THREADS=", 0) == 0; });
    env_words.push_back(std::string("VORNASM_THREADS=") + s.threads);
  }
  std::vector<char*> envp;
  for (std::string& w : env_words) envp.push_back(w.data());
  envp.push_back(nullptr);
  c.pid = ::fork();
  if (c.pid != 0) return c;
  // The child: only async-signal-safe calls from here on.
  const int in = s.stdin_fd >= 0 ? s.stdin_fd : ::open("/dev/null", O_RDONLY);
  const int out = ::open(c.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(c.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
  ::close_range(3, ~0U, 0);
  // A start as from an interactive shell: the interrupt signals at their
  // defaults and none blocked, whatever the test runner has.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) ::signal(sig, SIG_DFL);
  for (int sig : s.ignored) ::signal(sig, SIG_IGN);
  if (s.file_size != 0) {
    struct rlimit rl = {s.file_size, s.file_size};
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(125);
  }
  if (s.address_space != 0) {
    struct rlimit rl = {s.address_space, s.address_space};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(125);
  }
  if (s.open_files != 0) {
    struct rlimit rl = {s.open_files, s.open_files};
    if (::setrlimit(RLIMIT_NOFILE, &rl) != 0) ::_exit(125);
  }
  if (::chdir(ws.dir.c_str()) != 0) ::_exit(125);
  for (int fd : s.closed) ::close(fd);
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

// Waits for the child, at most `seconds`; then it is killed and the result
// says it timed out.
Result finish(const Child& c, double seconds = 60) {
  Result r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int ws = 0;
  for (;;) {
    const pid_t got = ::waitpid(c.pid, &ws, WNOHANG);
    if (got == c.pid) break;
    if (got < 0) return r;
    if (std::chrono::steady_clock::now() > deadline) {
      r.timed_out = true;
      ::kill(c.pid, SIGKILL);
      ::waitpid(c.pid, &ws, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!r.timed_out && WIFEXITED(ws)) {
    r.exited = true;
    r.status = WEXITSTATUS(ws);
  }
  if (!r.timed_out && WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
  r.out = read_file(c.out_path);
  r.err = read_file(c.err_path);
  return r;
}

Result run(Workspace& ws, const std::string& program, const std::vector<std::string>& args, const Start& s = {},
           double seconds = 60) {
  return finish(start(ws, program, args, s), seconds);
}

// Exited with `status`, not by a signal, in time.
::testing::AssertionResult exited_with(const Result& r, int status) {
  if (r.exited && r.status == status) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected exit status " << status << ", got: " << describe(r);
}

// A source of `pairs` data regions of 64 KiB: each ".org 0", ".byte 1" and
// ".p2align 16" gives 4,096 records (258,048 bytes) of code file.
std::string data_source(int pairs) {
  std::string s = "        .data\n";
  for (int i = 0; i < pairs; ++i) s += "        .org 0\n        .byte 1\n        .p2align 16\n";
  return s;
}

// A small program with labels, data and a constant.
const char* const kSmall =
    "        .set LIMIT, 200\n"
    "        .text\n"
    "main:\n"
    "        move 0, r1\n"
    "loop:\n"
    "        xorb 1, r1\n"
    "        move LIMIT, r2\n"
    "        bral loop\n"
    "        .data\n"
    "port:\n"
    "        .byte 1, 2, 3\n";

// The files of a run without trouble, to compare with.
struct Reference {
  std::string console, log, cod;
  int status = -1;
};

Reference reference_run(const std::string& source, const std::string& name = "p", int status = 0) {
  Workspace ws;
  write_file(ws.path(name + ".s"), source);
  Result r = run(ws, VORNASM_BIN, {name + ".s"});
  EXPECT_TRUE(exited_with(r, status));
  return {r.out, read_file(ws.path(name + ".log")), read_file(ws.path(name + ".cod")), r.status};
}

// A code file of `records` data records of 16 bytes, written directly.
std::string data_code_file(int records) {
  std::string s;
  s.reserve(static_cast<size_t>(records) * 63);
  for (int i = 0; i < records; ++i) {
    s += "D-";
    hostile::put_hex(s, static_cast<unsigned long>(i) * 16, 8, true);
    s += " 16 ";
    for (int j = 0; j < 16; ++j) {
      s += ' ';
      hostile::put_hex(s, static_cast<unsigned long>(i + j) & 255, 2, true);
    }
    s += '\n';
  }
  return s;
}

// ---------------------------------------------------------------------------
// A file-size limit: the write fails, the program reports it and goes on.

struct SizeLimitCase {
  const char* name;
  rlim_t limit;
  int pairs;          // data regions of the source (vornasm) ...
  int stop_lines;     // ... or this many stop lines
  int status;
  bool cod_written;   // the code file could be written (else 137)
  bool log_whole;     // the log is complete (else 139, the log cut at the limit)
};

const SizeLimitCase kSizeLimit[] = {
    // 1,032,192 bytes of code file over a limit of 100 KiB: 137.
    {"code file over the limit", 100 << 10, 4, 0, 1, false, true},
    // 78,189 bytes of log over 64 KiB (the code file, 47,250 bytes, fits):
    // 139, and the code file is not put in place without a whole log.
    {"log over the limit", 64 << 10, 0, 3000, 1, true, false},
    // Both over 40,000 bytes: 137 and 139.
    {"both over the limit", 40000, 0, 3000, 2, false, false},
};

TEST(Reliability, FileSizeLimitGivesAnErrorNotASignal) {
  for (const SizeLimitCase& c : kSizeLimit) {
    SCOPED_TRACE(c.name);
    std::string source = c.pairs > 0 ? data_source(c.pairs) : "";
    for (int i = 0; i < c.stop_lines; ++i) source += "        stop\n";
    const Reference ref = reference_run(source);
    // The case is what it says: which file is over the limit.
    ASSERT_EQ(ref.cod.size() <= c.limit, c.cod_written) << ref.cod.size();
    ASSERT_EQ(ref.log.size() <= c.limit, c.log_whole) << ref.log.size();

    Workspace ws;
    const std::string earlier = "T-00000000 04  45 00 0C 00\n";
    write_file(ws.path("p.s"), source);
    write_file(ws.path("p.cod"), earlier);
    // -w: the regions of the data source write over each other (170).
    Result r = run(ws, VORNASM_BIN, {"-w", "p.s"}, limited_file_size(c.limit));
    EXPECT_TRUE(exited_with(r, c.status));
    EXPECT_EQ(r.err, "");

    // The console: the passes, then the reports of the code file and of
    // the log, then the error count.
    std::string want = hostile::banner() + "  - pass 1\n  - pass 2\n\n  - writing code file";
    std::string cod_report;
    int count = 0;
    if (!c.cod_written) {
      cod_report = hostile::report_codefile(++count, 137, "p.cod");
      want += "\n" + cod_report;
    }
    if (!c.log_whole) {
      ++count;
      want += "\n" + hostile::report_bare(139, "p.log");
    }
    want += "\n  error(s):   " + std::to_string(count) + "\n\n";
    EXPECT_TRUE(hostile::same_text(want, r.out));

    // A failed write leaves every output as it was: the earlier code file,
    // no log (there was none).
    auto files = contents(ws.dir);
    EXPECT_TRUE(temporaries(ws.dir).empty());
    EXPECT_EQ(files["p.s"], source);
    EXPECT_EQ(files["p.cod"], earlier);
    EXPECT_EQ(files.count("p.log"), 0u);
    EXPECT_EQ(files.size(), 2u) << "a temporary was left behind";
  }
}

// ---------------------------------------------------------------------------
// A signal while a large file is written.

// Waits until a temporary of the program shows in `dir`, then stops the
// process there (SIGSTOP), so that the signal that follows surely comes
// while the file is written. False when the program ended first or no
// temporary showed within a minute.
// vornasm writes its log through a temporary from the start: its code file
// is being written once there are two.
bool stop_while_writing(const Child& c, const std::string& dir, size_t temps = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (temporaries(dir).size() >= temps) {
      ::kill(c.pid, SIGSTOP);
      int ws = 0;
      if (::waitpid(c.pid, &ws, WUNTRACED) != c.pid || !WIFSTOPPED(ws)) return false;
      return temporaries(dir).size() >= temps;  // still writing, not done meanwhile
    }
    int ws = 0;
    if (::waitpid(c.pid, &ws, WNOHANG) == c.pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

void signal_stopped(const Child& c, int sig) {
  ::kill(c.pid, sig);
  ::kill(c.pid, SIGCONT);
}

struct InterruptCase {
  int signal;
  bool ignored_at_start;  // then the run goes on to the end
};

const InterruptCase kInterrupts[] = {
    {SIGTERM, false},
    {SIGINT, false},
    {SIGHUP, false},
    {SIGHUP, true},
};

// 160 data regions: a code file of 41 MB.
TEST(Reliability, InterruptedAssemblyLeavesNoTemporary) {
  const std::string source = data_source(160);
  const Reference ref = reference_run(source);
  ASSERT_EQ(ref.cod.size(), 160u * 258048u);
  const std::string earlier = "T-00000000 04  45 00 0C 00\n";
  for (const InterruptCase& c : kInterrupts) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored_at_start ? ", ignored at start" : ""));
    Workspace ws;
    write_file(ws.path("p.s"), source);
    write_file(ws.path("p.cod"), earlier);
    write_file(ws.path("p.log"), "earlier log\n");
    Start s;
    if (c.ignored_at_start) s.ignored = {c.signal};
    Child child = start(ws, VORNASM_BIN, {"p.s"}, s);
    ASSERT_TRUE(stop_while_writing(child, ws.dir, 2)) << "the code file was never seen being written";
    signal_stopped(child, c.signal);
    Result r = finish(child);
    auto files = contents(ws.dir);
    EXPECT_TRUE(temporaries(ws.dir).empty());
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files["p.s"], source);
    if (c.ignored_at_start) {
      EXPECT_TRUE(exited_with(r, 0));
      EXPECT_EQ(r.out, ref.console);
      EXPECT_TRUE(hostile::same_text(ref.cod, files["p.cod"]));
      EXPECT_TRUE(hostile::same_text(ref.log, files["p.log"]));
    } else {
      EXPECT_FALSE(r.exited) << describe(r);
      EXPECT_EQ(r.signal, c.signal) << describe(r);
      // The earlier outputs stay as they were.
      EXPECT_EQ(files["p.cod"], earlier);
      EXPECT_EQ(files["p.log"], "earlier log\n");
      EXPECT_EQ(r.err, "");
    }
  }
}

// vorncod writing a disassembly of about 50 MB to a file.
TEST(Reliability, InterruptedVorncodLeavesNoTemporary) {
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  const std::string cod = data_code_file(250000);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Workspace ws;
    write_file(ws.path("big.cod"), cod);
    write_file(ws.path("out.s"), "earlier\n");
    Child child = start(ws, vorncod_bin(), {"dis", "big.cod", "-o", "out.s"});
    ASSERT_TRUE(stop_while_writing(child, ws.dir)) << "the output was never seen being written";
    signal_stopped(child, sig);
    Result r = finish(child);
    EXPECT_FALSE(r.exited) << describe(r);
    EXPECT_EQ(r.signal, sig) << describe(r);
    EXPECT_TRUE(temporaries(ws.dir).empty());
    auto files = contents(ws.dir);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files["out.s"], "earlier\n");
  }
}

// ---------------------------------------------------------------------------
// Names as long as the file system allows (255 bytes a name here): the
// temporary has a short name of its own.

TEST(Reliability, LongNamesWork) {
  const Reference ref = reference_run(kSmall);
  for (size_t base_length : {249u, 250u, 251u}) {
    SCOPED_TRACE("a base name of " + std::to_string(base_length) + " characters");
    Workspace ws;
    const std::string base(base_length, 'n');
    write_file(ws.path(base + ".s"), kSmall);
    Result r = run(ws, VORNASM_BIN, {base + ".s"});
    EXPECT_TRUE(exited_with(r, 0));
    EXPECT_EQ(r.out, ref.console);
    auto files = contents(ws.dir);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(temporaries(ws.dir).empty());
    EXPECT_EQ(files[base + ".cod"], ref.cod);
    EXPECT_EQ(files[base + ".log"], ref.log);
  }
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  Workspace ws;
  write_file(ws.path("p.cod"), ref.cod);
  Result to_stdout = run(ws, vorncod_bin(), {"dis", "p.cod"});
  ASSERT_TRUE(exited_with(to_stdout, 0));
  const std::string name(255, 'o');
  Result r = run(ws, vorncod_bin(), {"dis", "p.cod", "-o", name});
  EXPECT_TRUE(exited_with(r, 0));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(temporaries(ws.dir).empty());
  EXPECT_EQ(read_file(ws.path(name)), to_stdout.out);
}

// ---------------------------------------------------------------------------
// Closed standard descriptors: no output file takes their number.

struct ClosedCase {
  std::vector<int> closed;
  bool vorncod;
  bool to_file;  // vorncod: -o out.s (else standard output)
};

const ClosedCase kClosed[] = {
    {{1}, false, false},     {{0}, false, false},    {{2}, false, false},
    {{0, 1, 2}, false, false}, {{1}, true, true},    {{0, 1, 2}, true, true},
    {{1}, true, false},
};

// The console of a run with many reports is written out while the run goes
// on (whenever 64 KiB are held), so it would land in a log that took its
// descriptor.
TEST(Reliability, ClosedStandardDescriptorsAreSafe) {
  std::string reports_source;
  for (int i = 0; i < 2000; ++i) reports_source += "        frob\n";
  reports_source += "        stop\n";
  const Reference many = reference_run(reports_source, "p", 255);
  ASSERT_GT(many.console.size(), 65536u);
  const Reference ref = reference_run(kSmall);
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  std::string dis;
  {
    Workspace ws;
    write_file(ws.path("p.cod"), ref.cod);
    Result r = run(ws, vorncod_bin(), {"dis", "p.cod"});
    ASSERT_TRUE(exited_with(r, 0));
    dis = r.out;
  }
  for (const ClosedCase& c : kClosed) {
    std::string which;
    for (int fd : c.closed) which.append(" ").append(std::to_string(fd));
    SCOPED_TRACE(std::string(c.vorncod ? "vorncod" : "vornasm") + (c.to_file ? " -o out.s" : "") +
                 ", closed:" + which);
    auto closed = [&](int fd) { return std::find(c.closed.begin(), c.closed.end(), fd) != c.closed.end(); };
    Workspace ws;
    Start s;
    s.closed = c.closed;
    if (!c.vorncod) {
      write_file(ws.path("p.s"), reports_source);
      Result r = run(ws, VORNASM_BIN, {"p.s"}, s);
      EXPECT_TRUE(exited_with(r, 255));
      if (!closed(1)) {
        EXPECT_TRUE(hostile::same_text(many.console, r.out));
      }
      EXPECT_EQ(r.err, "");
      auto files = contents(ws.dir);
      EXPECT_EQ(files.size(), 2u);
      EXPECT_TRUE(hostile::same_text(many.log, files["p.log"]));
    } else {
      write_file(ws.path("p.cod"), ref.cod);
      std::vector<std::string> args = {"dis", "p.cod"};
      if (c.to_file) args.insert(args.end(), {"-o", "out.s"});
      Result r = run(ws, vorncod_bin(), args, s);
      // A closed standard output is as /dev/null: the disassembly is
      // written there, and that does not fail.
      EXPECT_TRUE(exited_with(r, 0));
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "");
      auto files = contents(ws.dir);
      EXPECT_EQ(files.size(), c.to_file ? 2u : 1u);
      EXPECT_EQ(files["p.cod"], ref.cod);
      if (c.to_file) {
        EXPECT_EQ(files["out.s"], dis);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Sources that are not regular files are refused (105) at once.

struct SpecialSourceCase {
  const char* name;
  // Makes the thing named "x.s" in the folder (or the include "inc"); false
  // when this system does not allow it.
  std::function<bool(Workspace&)> make;
  bool as_include;
  bool stdin_pipe;  // standard input is a pipe holding a source
};

bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }
bool make_link(const std::string& target, const std::string& path) {
  return ::symlink(target.c_str(), path.c_str()) == 0;
}

const SpecialSourceCase kSpecialSources[] = {
    {"a FIFO", [](Workspace& ws) { return make_fifo(ws.path("x.s")); }, false, false},
    {"a pipe as /dev/stdin", [](Workspace& ws) { return make_link("/dev/stdin", ws.path("x.s")); }, false, true},
    {"/dev/zero", [](Workspace& ws) { return make_link("/dev/zero", ws.path("x.s")); }, false, false},
    {"/dev/urandom", [](Workspace& ws) { return make_link("/dev/urandom", ws.path("x.s")); }, false, false},
    {"a folder", [](Workspace& ws) { return ::mkdir(ws.path("x.s").c_str(), 0755) == 0; }, false, false},
    {"an include that is a FIFO", [](Workspace& ws) { return make_fifo(ws.path("inc")); }, true, false},
    {"an include that is /dev/zero", [](Workspace& ws) { return make_link("/dev/zero", ws.path("inc")); }, true,
     false},
};

TEST(Reliability, NonRegularSourcesAreRefused) {
  for (const SpecialSourceCase& c : kSpecialSources) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    ASSERT_TRUE(c.make(ws)) << std::strerror(errno);
    const std::string main_source = "        .include \"inc\"\n        stop\n";
    if (c.as_include) write_file(ws.path("x.s"), main_source);
    const auto before = contents(ws.dir);
    // Bounds the log should a device be read after all.
    Start s = limited_file_size(16 << 20);
    int pipe_fds[2] = {-1, -1};
    if (c.stdin_pipe) {
      ASSERT_EQ(::pipe(pipe_fds), 0);
      const std::string text = "        stop\n";
      ASSERT_EQ(::write(pipe_fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
      ::close(pipe_fds[1]);
      s.stdin_fd = pipe_fds[0];
    }
    Result r = run(ws, VORNASM_BIN, {"x.s"}, s, 20);
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    EXPECT_TRUE(exited_with(r, 1));
    EXPECT_EQ(r.err, "");
    auto files = contents(ws.dir);
    if (c.as_include) {
      hostile::Outcome o;
      o.source_name = "x.s";
      o.pass1 = hostile::report(1, 105, 1, "x.s", "inc");
      o.pass2 = false;
      o.errors = 1;
      EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), r.out));
      EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), files["x.log"]));
    } else {
      EXPECT_EQ(r.out, hostile::banner() + hostile::report_bare(105, "x.s") + "\n\n  error(s):   1\n\n");
      // A source that cannot be read writes no log.
      EXPECT_EQ(files.count("x.log"), 0u);
    }
    // Nothing else was made or changed.
    files.erase("x.log");
    EXPECT_EQ(files, before);
  }
}

// A link to a regular file is that file.
TEST(Reliability, SourceThroughALinkIsRead) {
  const Reference ref = reference_run(kSmall, "link");
  Workspace ws;
  ASSERT_EQ(::mkdir(ws.path("sub").c_str(), 0755), 0);
  write_file(ws.path("sub/real.s"), kSmall);
  ASSERT_TRUE(make_link("sub/real.s", ws.path("link.s")));
  Result r = run(ws, VORNASM_BIN, {"link.s"});
  EXPECT_TRUE(exited_with(r, 0));
  EXPECT_EQ(r.out, ref.console);
  EXPECT_EQ(read_file(ws.path("link.cod")), ref.cod);
  EXPECT_EQ(read_file(ws.path("link.log")), ref.log);
}

// ---------------------------------------------------------------------------
// vorncod -o: standard output, links, FIFOs and devices.

struct OutputCase {
  const char* name;
  const char* output;                               // the -o argument
  std::function<bool(Workspace&)> make;             // what is there before; false: not possible here
  std::function<void(Workspace&, const std::string& dis, const Result&)> check;
};

void expect_untouched_stdout(const Result& r) { EXPECT_EQ(r.out, ""); }

const OutputCase kOutputs[] = {
    {"-o - is standard output", "-",
     [](Workspace&) { return true; },
     [](Workspace& ws, const std::string& dis, const Result& r) {
       EXPECT_EQ(r.out, dis);
       EXPECT_EQ(contents(ws.dir).count("-"), 0u);
     }},
    {"a link to a file beside it", "link.s",
     [](Workspace& ws) {
       write_file(ws.path("target.s"), "earlier\n");
       return make_link("target.s", ws.path("link.s"));
     },
     [](Workspace& ws, const std::string& dis, const Result& r) {
       expect_untouched_stdout(r);
       EXPECT_TRUE(is_link(ws.path("link.s"), "target.s"));
       EXPECT_EQ(read_file(ws.path("target.s")), dis);
     }},
    {"a link to a file in another folder", "link.s",
     [](Workspace& ws) {
       ::mkdir(ws.path("sub").c_str(), 0755);
       write_file(ws.path("sub/target.s"), "earlier\n");
       return make_link("sub/target.s", ws.path("link.s"));
     },
     [](Workspace& ws, const std::string& dis, const Result& r) {
       expect_untouched_stdout(r);
       EXPECT_TRUE(is_link(ws.path("link.s"), "sub/target.s"));
       EXPECT_EQ(read_file(ws.path("sub/target.s")), dis);
       EXPECT_TRUE(temporaries(ws.path("sub")).empty());
       EXPECT_EQ(contents(ws.path("sub")).size(), 1u);
     }},
    {"a chain of links", "a.s",
     [](Workspace& ws) {
       write_file(ws.path("c.s"), "earlier\n");
       return make_link("b.s", ws.path("a.s")) && make_link("c.s", ws.path("b.s"));
     },
     [](Workspace& ws, const std::string& dis, const Result& r) {
       expect_untouched_stdout(r);
       EXPECT_TRUE(is_link(ws.path("a.s"), "b.s"));
       EXPECT_TRUE(is_link(ws.path("b.s"), "c.s"));
       EXPECT_EQ(read_file(ws.path("c.s")), dis);
     }},
    {"a link to a file yet to be made", "link.s",
     [](Workspace& ws) { return make_link("new.s", ws.path("link.s")); },
     [](Workspace& ws, const std::string& dis, const Result& r) {
       expect_untouched_stdout(r);
       EXPECT_TRUE(is_link(ws.path("link.s"), "new.s"));
       EXPECT_EQ(read_file(ws.path("new.s")), dis);
     }},
    {"a link to standard output", "mystdout",
     [](Workspace& ws) { return make_link("/proc/self/fd/1", ws.path("mystdout")); },
     [](Workspace& ws, const std::string& dis, const Result& r) {
       EXPECT_EQ(r.out, dis);
       EXPECT_TRUE(is_link(ws.path("mystdout"), "/proc/self/fd/1"));
     }},
    {"a device", "null",
     [](Workspace& ws) { return ::mknod(ws.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
     [](Workspace& ws, const std::string&, const Result& r) {
       expect_untouched_stdout(r);
       EXPECT_EQ(contents(ws.dir)["null"], "<device>");
     }},
};

TEST(Reliability, VorncodOutputNames) {
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  const Reference ref = reference_run(kSmall);
  std::string dis;
  {
    Workspace ws;
    write_file(ws.path("p.cod"), ref.cod);
    Result r = run(ws, vorncod_bin(), {"dis", "p.cod"});
    ASSERT_TRUE(exited_with(r, 0));
    dis = r.out;
  }
  for (const OutputCase& c : kOutputs) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    write_file(ws.path("p.cod"), ref.cod);
    if (!c.make(ws)) {
      // Only the device needs a privilege (mknod) that a system may not give.
      std::cout << "[ SKIPPED  ] " << c.name << ": " << std::strerror(errno) << "\n";
      continue;
    }
    Result r = run(ws, vorncod_bin(), {"dis", "p.cod", "-o", c.output}, {}, 20);
    EXPECT_TRUE(exited_with(r, 0));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(temporaries(ws.dir).empty());
    EXPECT_EQ(read_file(ws.path("p.cod")), ref.cod);
    c.check(ws, dis, r);
  }
}

// A FIFO is written directly; a reader drains it.
TEST(Reliability, VorncodWritesIntoAFifo) {
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  const Reference ref = reference_run(kSmall);
  Workspace ws;
  write_file(ws.path("p.cod"), ref.cod);
  Result direct = run(ws, vorncod_bin(), {"dis", "p.cod"});
  ASSERT_TRUE(exited_with(direct, 0));
  const std::string fifo = ws.path("fifo");
  ASSERT_TRUE(make_fifo(fifo));
  std::string got;
  std::thread reader([&] {
    int fd = ::open(fifo.c_str(), O_RDONLY);  // waits for the writer
    if (fd < 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    ::close(fd);
  });
  Result r = run(ws, vorncod_bin(), {"dis", "p.cod", "-o", "fifo"}, {}, 20);
  // Should vorncod never have opened the FIFO, this releases the reader.
  int release = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) ::close(release);
  reader.join();
  EXPECT_TRUE(exited_with(r, 0));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(got, direct.out);
  EXPECT_EQ(contents(ws.dir)["fifo"], "<fifo>");
  EXPECT_TRUE(temporaries(ws.dir).empty());
}

// ---------------------------------------------------------------------------
// vorncod: memory that runs out, inputs that never end.

struct MemoryCase {
  rlim_t mib;       // limit on the address space
  bool to_file;     // -o out.s (an earlier out.s stays)
};

// 400,000 records (25 MB): memory runs out while reading at the lower
// limits, while decoding or formatting at the higher ones.
const MemoryCase kMemory[] = {{32, false}, {32, true}, {64, true}, {96, false}, {96, true}, {128, true}};

// Memory running out in the assembler, wherever it happens (symbols, code
// store, code-file formatting threads), ends in the report and the usual
// exit status, never in a signal; no temporary is left and an earlier code
// file stays as it was.
TEST(Reliability, AssemblerOutOfMemoryIsAReport) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than any limit worth testing";
  struct Case {
    int regions;  // data regions of 64 KiB
    rlim_t mib;
    const char* threads;
  };
  const Case cases[] = {
      // About 43 MiB of code store: memory runs out while it fills.
      {600, 24, "0"}, {600, 40, "0"}, {600, 40, "8"}, {600, 64, "8"},
      // A code file of 232 MB formatted by several threads: memory runs out
      // in the formatting threads.
      {900, 234, "8"},
  };
  const std::string earlier = "T-00000000 04  45 00 0C 00\n";
  int reported = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.regions) + " regions, " + std::to_string(c.mib) + " MiB, " + c.threads +
                 " threads");
    Workspace ws;
    const std::string source = data_source(c.regions);
    write_file(ws.path("p.s"), source);
    write_file(ws.path("p.cod"), earlier);
    Start s;
    s.address_space = c.mib << 20;
    s.threads = c.threads;
    Result r = run(ws, VORNASM_BIN, {"p.s"}, s);
    ASSERT_TRUE(r.exited) << describe(r);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(temporaries(ws.dir).empty());
    const size_t count = r.out.rfind("\n  error(s):   ");
    ASSERT_NE(count, std::string::npos) << "no summary on the console:\n" << r.out;
    if (r.status != 0) {
      EXPECT_NE(r.out.find("  out of memory\n"), std::string::npos) << r.out;
      EXPECT_EQ(read_file(ws.path("p.cod")), earlier);
      ++reported;
    }
  }
  EXPECT_GT(reported, 0) << "no limit was low enough to run out";
}

// A source changed on disk while the assembler runs: here its modification
// time, set back by a second once the run has begun (its log temporary is
// there); the second pass sees another file than the first and the run ends
// with 145, no code file.
TEST(Reliability, SourceChangedDuringTheRunIsAnError) {
  std::string source;
  for (int i = 0; i < 60000; ++i) source += "        move " + std::to_string(i % 300) + ", r1\n";
  for (int attempt = 0; attempt < 5; ++attempt) {
    Workspace ws;
    write_file(ws.path("p.s"), source);
    Start s;
    s.threads = "0";
    Child child = start(ws, VORNASM_BIN, {"p.s"}, s);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (temporaries(ws.dir).empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 1;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, ws.path("p.s").c_str(), times, 0), 0);
    Result r = finish(child);
    ASSERT_TRUE(r.exited) << describe(r);
    if (r.status == 0) continue;  // the run was over before the change: try again
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" error(145) in line 60001 of file: p.s\n  source file changed during the assembly\n  p.s\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(contents(ws.dir).count("p.cod"), 0u);
    return;
  }
  GTEST_SKIP() << "every run ended before the source could be changed";
}

// Under a limit on open files the workers cannot all hold their includes at
// once: their parts are then assembled in the main thread, and the run gives
// exactly what a run in one thread gives.
TEST(Reliability, DescriptorLimitGivesTheOneThreadRun) {
  // The sanitizers' own checks fail without descriptors to spare.
  if (kSanitized) GTEST_SKIP() << "the sanitizers need more open files than the limits worth testing";
  std::string source;
  for (int i = 0; i < 24000; ++i) {
    if (i % 50 == 0) source += "        .include \"inc" + std::to_string(i % 7) + ".s\"\n";
    source += "        move " + std::to_string(i % 300) + ", r1\n";
  }
  Workspace ws;
  write_file(ws.path("p.s"), source);
  for (int k = 0; k < 7; ++k) {
    std::string inc;
    for (int j = 0; j < 20; ++j) inc += "        addt " + std::to_string((j + k) % 200) + ", r2\n";
    write_file(ws.path("inc" + std::to_string(k) + ".s"), inc);
  }
  Start one;
  one.threads = "0";
  Result ref = run(ws, VORNASM_BIN, {"p.s"}, one);
  ASSERT_TRUE(exited_with(ref, 0)) << ref.out;
  const std::string log = read_file(ws.path("p.log")), cod = read_file(ws.path("p.cod"));
  for (rlim_t files : {8, 9, 12}) {
    SCOPED_TRACE(std::to_string(files) + " open files");
    Start s;
    s.open_files = files;
    s.threads = "8";
    Result r = run(ws, VORNASM_BIN, {"p.s"}, s);
    EXPECT_TRUE(exited_with(r, 0)) << r.out;
    EXPECT_EQ(r.out, ref.out);
    EXPECT_TRUE(hostile::same_text(log, read_file(ws.path("p.log"))));
    EXPECT_TRUE(hostile::same_text(cod, read_file(ws.path("p.cod"))));
    EXPECT_TRUE(temporaries(ws.dir).empty());
  }
}

TEST(Reliability, VorncodOutOfMemoryIsOneLine) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers need more address space than any limit worth testing";
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  const std::string cod = data_code_file(400000);
  for (const MemoryCase& c : kMemory) {
    SCOPED_TRACE(std::to_string(c.mib) + " MiB" + (c.to_file ? ", -o out.s" : ""));
    Workspace ws;
    write_file(ws.path("big.cod"), cod);
    if (c.to_file) write_file(ws.path("out.s"), "earlier\n");
    std::vector<std::string> args = {"dis", "big.cod"};
    if (c.to_file) args.insert(args.end(), {"-o", "out.s"});
    Start s;
    s.address_space = c.mib << 20;
    Result r = run(ws, vorncod_bin(), args, s);
    EXPECT_TRUE(exited_with(r, 1));
    EXPECT_EQ(r.err, "vorncod: out of memory\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(temporaries(ws.dir).empty());
    auto files = contents(ws.dir);
    EXPECT_EQ(files.size(), c.to_file ? 2u : 1u);
    if (c.to_file) {
      EXPECT_EQ(files["out.s"], "earlier\n");
    }
  }
}

struct EndlessCase {
  const char* name;
  std::function<bool(Workspace&)> make;  // makes "in.cod"
  const char* err;                       // the one line on standard error
};

const EndlessCase kEndless[] = {
    {"/dev/zero", [](Workspace& ws) { return make_link("/dev/zero", ws.path("in.cod")); },
     "vorncod: cannot open in.cod (not a regular file)\n"},
    {"a FIFO", [](Workspace& ws) { return make_fifo(ws.path("in.cod")); },
     "vorncod: cannot open in.cod (not a regular file)\n"},
    {"a folder", [](Workspace& ws) { return ::mkdir(ws.path("in.cod").c_str(), 0755) == 0; },
     "vorncod: cannot open in.cod (not a regular file)\n"},
    {"a line of more than 1 MiB",
     [](Workspace& ws) {
       write_file(ws.path("in.cod"), std::string((1 << 20) + 1, 'T'));
       return true;
     },
     "in.cod:1: line longer than 1048576 bytes\n"},
    {"a long line after good ones",
     [](Workspace& ws) {
       write_file(ws.path("in.cod"), "D-00000000 01  05\r\n\nS-" + std::string(3 << 20, '0'));
       return true;
     },
     "in.cod:3: line longer than 1048576 bytes\n"},
    // The longest line allowed is no code-file record either: this is only
    // a bad record.
    {"a line of exactly 1 MiB",
     [](Workspace& ws) {
       write_file(ws.path("in.cod"), std::string(1 << 20, 'T') + "\n");
       return true;
     },
     nullptr},
};

TEST(Reliability, VorncodRefusesEndlessInput) {
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  for (const EndlessCase& c : kEndless) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    ASSERT_TRUE(c.make(ws)) << std::strerror(errno);
    Start s;
    if (!kSanitized) s.address_space = rlim_t(256) << 20;
    Result r = run(ws, vorncod_bin(), {"dis", "in.cod"}, s, 20);
    EXPECT_TRUE(exited_with(r, 1));
    EXPECT_EQ(r.out, "");
    if (c.err) {
      EXPECT_EQ(r.err, c.err);
    } else {
      EXPECT_EQ(r.err.rfind("in.cod:1: bad record", 0), 0u) << r.err;
    }
  }
}

// The file-size limit for vorncod's output: to a file, to standard output.
TEST(Reliability, VorncodFileSizeLimit) {
  ASSERT_EQ(::access(vorncod_bin().c_str(), X_OK), 0) << vorncod_bin() << " is not built";
  const std::string cod = data_code_file(20000);
  {
    Workspace ws;
    write_file(ws.path("big.cod"), cod);
    write_file(ws.path("out.s"), "earlier\n");
    Result r = run(ws, vorncod_bin(), {"dis", "big.cod", "-o", "out.s"}, limited_file_size(100 << 10));
    EXPECT_TRUE(exited_with(r, 1));
    EXPECT_EQ(r.err, "vorncod: cannot write out.s\n");
    EXPECT_TRUE(temporaries(ws.dir).empty());
    EXPECT_EQ(read_file(ws.path("out.s")), "earlier\n");
  }
  {
    Workspace ws;
    write_file(ws.path("big.cod"), cod);
    Result r = run(ws, vorncod_bin(), {"dis", "big.cod"}, limited_file_size(100 << 10));
    EXPECT_TRUE(exited_with(r, 1));
    EXPECT_EQ(r.err, "vorncod: error writing standard output\n");
    EXPECT_EQ(r.out.size(), size_t(100) << 10);
  }
}

}  // namespace
