// Hostile file-system situations, with the built program on real files, as
// one table of cases: a source named like one of its outputs, output names
// that are links to the source, a folder that cannot be written, a code file
// name taken by a folder, a disk that fills up while the code file or the
// log is written, includes that are folders or the source itself, a source
// that is a folder. Each case states the exit status, the console and every
// file the folder must hold afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "file_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_expect.h"

using hostile::Outcome;
using hostile::report;

namespace {

using namespace vorn::test_files;

constexpr unsigned kStop = 0xC0045;

// A fresh folder for one test: `root` holds the captured output, `dir` the
// files under test. A tmpfs mounted on `dir` is unmounted at the end.
struct Workspace {
  std::string root, dir;
  bool mounted = false;
  Workspace() {
    char templ[] = "/tmp/vornasm-hostile-XXXXXX";
    root = ::mkdtemp(templ);
    ::chmod(root.c_str(), 0755);
    dir = root + "/d";
    ::mkdir(dir.c_str(), 0755);
  }
  ~Workspace() {
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
    ::chmod(dir.c_str(), 0755);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Mounts a tmpfs of `size` on dir; false (with errno) when not permitted.
  bool mount_tmpfs(const char* size) {
    std::string opts = std::string("size=") + size + ",mode=0755";
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) != 0) return false;
    mounted = true;
    return true;
  }
  bool remount_read_only() {
    return ::mount("tmpfs", dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
};

struct Proc {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out, err;
};

// Runs the built program in the workspace's folder; optionally as nobody,
// under a limit on its address space (bytes, 0 none) and with
// VORNASM_THREADS set (null: not set).
Proc run_vornasm(const Workspace& ws, const std::string& source, bool as_nobody = false,
                 rlim_t address_space = 0, const char* threads = nullptr) {
  const std::string out_path = ws.root + "/stdout", err_path = ws.root + "/stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
    if (::chdir(ws.dir.c_str()) != 0) ::_exit(125);
    if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(126);
    if (address_space != 0) {
      struct rlimit rl = {address_space, address_space};
      if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(125);
    }
    if (threads && ::setenv("VORNASM_THREADS", threads, 1) != 0) ::_exit(125);
    // The source may be a whole command line, its words split at blanks.
    std::vector<std::string> words = {VORNASM_BIN};
    std::istringstream in(source);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    ::execv(VORNASM_BIN, const_cast<char* const*>(argv.data()));
    ::_exit(127);
  }
  Proc p;
  int wstatus = 0;
  if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) p.status = WEXITSTATUS(wstatus);
  p.out = read_file(out_path);
  p.err = read_file(err_path);
  return p;
}

Outcome stop_program(const std::string& name) {
  Outcome o;
  o.source_name = name;
  o.listing = hostile::list_text(0, kStop, "        stop");
  o.text_words = 1;
  return o;
}

// What a case does to the workspace before the run.
enum class Setup {
  plain,           // just the files
  read_only,       // the folder cannot be written (read-only tmpfs or chmod; as root: nobody)
  tmpfs_128k,      // the folder is a tmpfs of 128 KiB
  tmpfs_64k,
  tmpfs_1m,
};

struct FsCase {
  const char* name;
  Setup setup;
  std::map<std::string, std::string> files;  // written first; "<dir>" makes a folder
  std::vector<std::pair<std::string, std::string>> symlinks;   // link -> target
  std::vector<std::pair<std::string, std::string>> hardlinks;  // link -> existing file
  std::string source;   // the argument
  int status;
  std::string console;
  // Every file the folder holds afterwards; "<dir>" a folder, "<log>" the
  // log of `log` (compared whole), "<any>" present with any content.
  std::map<std::string, std::string> after;
  std::optional<Outcome> log;
};

std::vector<FsCase> fs_cases() {
  const std::string stop = "        stop\n";
  const std::string earlier = "T-00000000 04  45 00 0C 00\n";
  const std::string odd_bytes = std::string("        stop\n\x00\x01\xFE\xFF\r\n", 19);
  std::vector<FsCase> cases;

  // The log would overwrite the source: nothing is opened for writing, no
  // pass runs, the source keeps every byte.
  cases.push_back({"source named like the log", Setup::plain, {{"x.log", odd_bytes}}, {}, {}, "x.log", 1,
                   hostile::banner() + hostile::report_bare(136, "x.log") + "\n  error(s):   1\n\n",
                   {{"x.log", odd_bytes}}, std::nullopt});

  // Both passes run; the code file would overwrite the source and is refused.
  {
    Outcome o = stop_program("x.cod");
    o.codefile_reports = hostile::report_codefile(1, 136, "x.cod");
    o.errors = 1;
    cases.push_back({"source named like the code file", Setup::plain, {{"x.cod", stop}}, {}, {}, "x.cod", 1,
                     hostile::expected_console(o), {{"x.cod", stop}, {"x.log", "<log>"}}, o});
  }

  // Output names that lead to the source through links.
  cases.push_back({"log name a symbolic link to the source", Setup::plain, {{"p.s", stop}}, {{"p.log", "p.s"}}, {},
                   "p.s", 1, hostile::banner() + hostile::report_bare(136, "p.log") + "\n  error(s):   1\n\n",
                   {{"p.s", stop}, {"p.log", "<link to p.s>"}}, std::nullopt});
  {
    Outcome o = stop_program("p.s");
    o.codefile_reports = hostile::report_codefile(1, 136, "p.cod");
    o.errors = 1;
    cases.push_back({"code file name a hard link to the source", Setup::plain, {{"p.s", stop}}, {},
                     {{"p.cod", "p.s"}}, "p.s", 1, hostile::expected_console(o),
                     {{"p.s", stop}, {"p.cod", stop}, {"p.log", "<log>"}}, o});
  }

  // The folder cannot be written: the log cannot be created (100 with the
  // system's reason, no pass runs) and nothing is left behind.
  cases.push_back({"folder without write permission", Setup::read_only, {{"p.s", stop}}, {}, {}, "p.s", 1,
                   hostile::banner() + hostile::report_bare(100, "cannot create p.log: Read-only file system") +
                       "\n  error(s):   1\n\n",
                   {{"p.s", stop}}, std::nullopt});

  // A folder holds the code file's name: 134 with the reason, before any
  // pass; the folder stays as it was, no log is written, no temporary
  // remains.
  cases.push_back({"code file name taken by a folder", Setup::plain, {{"p.s", stop}, {"p.cod", "<dir>"}}, {}, {},
                   "p.s", 1,
                   hostile::banner() + hostile::report_bare(134, "cannot create p.cod: Is a directory") +
                       "\n  error(s):   1\n\n",
                   {{"p.s", stop}, {"p.cod", "<dir>"}}, std::nullopt});

  // The disk fills up while the code file is written: 65,536 data bytes give
  // a code file of 4,096 records (258,048 bytes) on a tmpfs of 128 KiB. The
  // write fails (137), the partial file is removed, the earlier code file
  // stays as it was, and so does every other output: no log is put in
  // place.
  {
    const std::string source = "        .data\n        .byte 1\n        .p2align 16\n";
    Outcome o;
    o.source_name = "p.s";
    o.listing = hostile::list_plain('D', 0, "        .data") + "D0000 --01           .byte 1\n" +
                hostile::list_plain('D', 1, "        .p2align 16");
    o.data_bytes = 65536;
    o.codefile_reports = hostile::report_codefile(1, 137, "p.cod");
    o.errors = 1;
    cases.push_back({"disk full while writing the code file", Setup::tmpfs_128k,
                     {{"p.s", source}, {"p.cod", earlier}}, {}, {}, "p.s", 1, hostile::expected_console(o),
                     {{"p.s", source}, {"p.cod", earlier}}, std::nullopt});
    // The same on a disk with room: the code file replaces the earlier one
    // (4,096 records of 16 bytes: the first holds the byte 1, all others 0).
    std::string cod;
    for (unsigned a = 0; a < 65536; a += 16) {
      std::string r = "D-";
      hostile::put_hex(r, a, 8, true);
      r += " 16 ";
      for (int i = 0; i < 16; ++i) r += a == 0 && i == 0 ? " 01" : " 00";
      cod += r + "\n";
    }
    Outcome ok = o;
    ok.codefile_reports.clear();
    ok.errors = 0;
    cases.push_back({"disk with room writes the code file", Setup::tmpfs_1m, {{"p.s", source}, {"p.cod", earlier}},
                     {}, {}, "p.s", 0, hostile::expected_console(ok),
                     {{"p.s", source}, {"p.cod", cod}, {"p.log", "<log>"}}, ok});
  }

  // The disk fills up while the log is written (3,000 listing lines, 78,000
  // bytes, on a tmpfs of 64 KiB): the code file cannot be written either
  // (137), the log is reported as incomplete (139, console only), neither
  // is put in place (the earlier code file stays as it was) and the status
  // counts both errors.
  {
    std::string source;
    for (int i = 0; i < 3000; ++i) source += stop;
    cases.push_back({"disk full while writing the log", Setup::tmpfs_64k, {{"p.s", source}, {"p.cod", earlier}}, {},
                     {}, "p.s", 2,
                     hostile::banner() + "  - pass 1\n  - pass 2\n\n  - writing code file\n" +
                         hostile::report_codefile(1, 137, "p.cod") + "\n" + hostile::report_bare(139, "p.log") +
                         "\n  error(s):   2\n\n",
                     {{"p.s", source}, {"p.cod", earlier}}, std::nullopt});
  }

  // Includes on disk: a folder (105 naming it), the source itself (its own
  // include line is then nested: 103).
  {
    const std::string source = "        .include \"sub\"\n" + stop;
    Outcome o;
    o.source_name = "p.s";
    o.pass1 = report(1, 105, 1, "p.s", "sub");
    o.pass2 = false;
    o.errors = 1;
    cases.push_back({"include that is a folder", Setup::plain, {{"p.s", source}, {"sub", "<dir>"}}, {}, {}, "p.s", 1,
                     hostile::expected_console(o), {{"p.s", source}, {"sub", "<dir>"}, {"p.log", "<log>"}}, o});
  }
  {
    const std::string source = "        .include \"p.s\"\n" + stop;
    Outcome o;
    o.source_name = "p.s";
    o.pass1 = report(1, 162, 1, "p.s", "p.s -> p.s");
    o.pass2 = false;
    o.errors = 1;
    cases.push_back({"include of the source itself", Setup::plain, {{"p.s", source}}, {}, {}, "p.s", 1,
                     hostile::expected_console(o), {{"p.s", source}, {"p.log", "<log>"}}, o});
  }

  // An include that is one of the run's outputs is refused (136, naming the
  // include) and not opened: by name (reading the log while it grows would
  // never end), through a symbolic or a hard link to an include (writing
  // the log, which goes through a temporary, never touches the include).
  {
    const std::string inc = "        stop\n";
    auto refused = [&](const char* what, const std::string& include, std::map<std::string, std::string> files,
                       std::vector<std::pair<std::string, std::string>> symlinks,
                       std::vector<std::pair<std::string, std::string>> hardlinks,
                       std::map<std::string, std::string> after) {
      const std::string source = "        .include \"" + include + "\"\n" + stop;
      files["p.s"] = source;
      after["p.s"] = source;
      after["p.log"] = "<log>";
      Outcome o;
      o.source_name = "p.s";
      o.pass1 = report(1, 136, 1, "p.s", include);
      o.pass2 = false;
      o.errors = 1;
      cases.push_back({what, Setup::plain, files, symlinks, hardlinks, "p.s", 1, hostile::expected_console(o), after, o});
    };
    refused("include named like the log", "p.log", {}, {}, {}, {});
    refused("include named like the code file", "p.cod", {}, {}, {}, {});
    refused("include of the earlier log", "p.log", {{"p.log", "        jump\n"}}, {}, {}, {});
    refused("include that the log name links to", "inc.s", {{"inc.s", inc}}, {{"p.log", "inc.s"}}, {},
            {{"inc.s", inc}});
    refused("include that is a hard link of the log", "inc.s", {{"inc.s", inc}}, {}, {{"p.log", "inc.s"}},
            {{"inc.s", inc}});
  }

  // Options name outputs in folders that do not exist: folders are not
  // created, and before anything is assembled the output that cannot be
  // made is named with the system's reason: the log (100), or with the log
  // elsewhere the code file (134); nothing is written.
  cases.push_back({"-o into a missing folder", Setup::plain, {{"p.s", stop}}, {}, {}, "-o nodir/p.cod p.s", 1,
                   hostile::banner() +
                       hostile::report_bare(100, "cannot create nodir/p.log: No such file or directory") +
                       "\n  error(s):   1\n\n",
                   {{"p.s", stop}}, std::nullopt});
  cases.push_back({"-o into a missing folder, the log elsewhere", Setup::plain, {{"p.s", stop}}, {}, {},
                   "-o nodir/p.cod --log p.log p.s", 1,
                   hostile::banner() +
                       hostile::report_bare(134, "cannot create nodir/p.cod: No such file or directory") +
                       "\n  error(s):   1\n\n",
                   {{"p.s", stop}}, std::nullopt});

  // A source that is a folder cannot be read: 105 on the console, no pass
  // runs, no log is written and an earlier one stays as it was.
  cases.push_back({"source that is a folder", Setup::plain, {{"q.s", "<dir>"}, {"q.log", "earlier\n"}}, {}, {},
                   "q.s", 1, hostile::banner() + hostile::report_bare(105, "q.s") + "\n\n  error(s):   1\n\n",
                   {{"q.s", "<dir>"}, {"q.log", "earlier\n"}}, std::nullopt});
  return cases;
}

}  // namespace

// Under a limit on the address space the program starts fewer threads (or
// none) and gives what a run in one thread gives, down to limits where one
// thread alone has just room enough.
TEST(HostileFiles, AddressSpaceLimitGivesTheOneThreadRun) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than any limit worth testing";
#endif
  Workspace ws;
  std::string source;
  for (int i = 0; i < 40000; ++i) {
    if (i % 8 == 0) source.append("l").append(std::to_string(i)).append(":\n");
    source.append("        move ").append(std::to_string(i % 500)).append(", r1\n");
  }
  write_file(ws.dir + "/p.s", source);
  Proc one = run_vornasm(ws, "p.s", false, 0, "0");
  ASSERT_EQ(one.status, 0) << one.out;
  const std::string log = read_file(ws.dir + "/p.log"), cod = read_file(ws.dir + "/p.cod");
  for (rlim_t mib : {48, 256, 1024}) {
    for (const char* threads : {static_cast<const char*>(nullptr), "7"}) {
      SCOPED_TRACE("address space " + std::to_string(mib) + " MiB, threads " + (threads ? threads : "default"));
      Proc p = run_vornasm(ws, "p.s", false, mib << 20, threads);
      EXPECT_EQ(p.status, 0);
      EXPECT_EQ(p.err, "");
      EXPECT_EQ(p.out, one.out);
      EXPECT_EQ(read_file(ws.dir + "/p.log"), log);
      EXPECT_EQ(read_file(ws.dir + "/p.cod"), cod);
    }
  }
}

TEST(HostileFiles, TableOfCases) {
  for (const FsCase& c : fs_cases()) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    const char* tmpfs = c.setup == Setup::tmpfs_128k ? "128k"
                        : c.setup == Setup::tmpfs_64k ? "64k"
                        : c.setup == Setup::tmpfs_1m  ? "1m"
                                                      : nullptr;
    bool as_nobody = false;
    if (tmpfs && !ws.mount_tmpfs(tmpfs)) {
      std::printf("skipped \"%s\": mounting a tmpfs is not permitted here (%s)\n", c.name, std::strerror(errno));
      continue;
    }
    if (c.setup == Setup::read_only && ::geteuid() == 0) {
      // Root ignores permission bits: a read-only tmpfs, or run as nobody.
      as_nobody = !ws.mount_tmpfs("64k");
    }
    for (const auto& [name, text] : c.files) {
      if (text == "<dir>") {
        ASSERT_EQ(::mkdir((ws.dir + "/" + name).c_str(), 0755), 0);
      } else {
        write_file(ws.dir + "/" + name, text);
      }
    }
    for (const auto& [link, target] : c.symlinks) ASSERT_EQ(::symlink(target.c_str(), (ws.dir + "/" + link).c_str()), 0);
    for (const auto& [link, target] : c.hardlinks)
      ASSERT_EQ(::link((ws.dir + "/" + target).c_str(), (ws.dir + "/" + link).c_str()), 0);
    if (c.setup == Setup::read_only) {
      if (ws.mounted) {
        ASSERT_TRUE(ws.remount_read_only()) << std::strerror(errno);
      } else {
        ASSERT_EQ(::chmod(ws.dir.c_str(), 0555), 0);
      }
    }
    Proc p = run_vornasm(ws, c.source, as_nobody);
    if (as_nobody && (p.status == 126 || p.status == 127)) {
      std::printf("skipped \"%s\": cannot make a folder unwritable here (status %d)\n", c.name, p.status);
      continue;
    }
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(hostile::same_text(c.console, p.out));
    auto files = contents(ws.dir);
    std::vector<std::string> names, want_names;
    for (const auto& f : files) names.push_back(f.first);
    for (const auto& f : c.after) want_names.push_back(f.first);
    EXPECT_EQ(names, want_names) << "the files left in the folder";
    for (const auto& [name, want] : c.after) {
      if (!files.count(name) || want == "<any>") continue;
      if (want == "<log>") {
        ASSERT_TRUE(c.log.has_value());
        EXPECT_TRUE(hostile::same_text(hostile::expected_log(*c.log), files[name])) << name;
      } else {
        EXPECT_TRUE(hostile::same_text(want, files[name])) << name;
      }
    }
  }
}
