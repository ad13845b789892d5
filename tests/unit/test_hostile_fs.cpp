// Hostile file-system situations, with the built program on real files: a
// source named like one of its outputs, a folder that cannot be written, a
// code file name taken by a folder, a disk that fills up while the code file
// is written, includes that are folders or the source itself, a source that
// is a folder. Each case states the exit status, the console, the log file
// and every file the folder must hold afterwards.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hostile_expect.h"

using hostile::Outcome;
using hostile::report;

namespace {

constexpr unsigned kStop = 0xC0045;

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  ASSERT_TRUE(f.good()) << path;
}

// What a folder holds: file name -> contents, "<dir>" for a folder.
std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> m;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      struct stat st;
      std::string path = dir + "/" + n;
      if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        m[n] = "<dir>";
      } else {
        m[n] = read_file(path);
      }
    }
    closedir(d);
  }
  return m;
}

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

// Runs the program in `cwd` with the one argument `source`; with
// `as_nobody` the child drops root's privileges first.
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
    const char* argv[] = {VORNASM_BIN, source.c_str(), nullptr};
    ::execv(VORNASM_BIN, const_cast<char* const*>(argv));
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
    SCOPED_TRACE("address space " + std::to_string(mib) + " MiB");
    Proc p = run_vornasm(ws, "p.s", false, mib << 20);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.out, one.out);
    EXPECT_EQ(read_file(ws.dir + "/p.log"), log);
    EXPECT_EQ(read_file(ws.dir + "/p.cod"), cod);
  }
}

}  // namespace

// A source named x.log: the log would overwrite it, so nothing is opened
// for writing, no pass runs, and the source keeps every byte.
TEST(HostileFiles, SourceNamedLikeTheLog) {
  Workspace ws;
  const std::string source = std::string("        stop\n\x00\x01\xFE\xFF\r\n", 19);
  write_file(ws.dir + "/x.log", source);
  Proc p = run_vornasm(ws, "x.log");
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(p.out, hostile::banner() + hostile::report_bare(136, "x.log") + "\n  error(s):   1\n\n");
  EXPECT_EQ(contents(ws.dir), (std::map<std::string, std::string>{{"x.log", source}}));
}

// A source named x.cod: both passes run, the code file would overwrite the
// source and is refused; the source keeps every byte.
TEST(HostileFiles, SourceNamedLikeTheCodeFile) {
  Workspace ws;
  const std::string source = "        stop\n";
  write_file(ws.dir + "/x.cod", source);
  Proc p = run_vornasm(ws, "x.cod");
  Outcome o = stop_program("x.cod");
  o.codefile_reports = hostile::report_codefile(1, 136, "x.cod");
  o.errors = 1;
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "");
  EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), p.out));
  auto files = contents(ws.dir);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files["x.cod"], source);
  EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), files["x.log"]));
}

// The output names lead to the source through links: a symbolic link named
// like the log, a hard link named like the code file. Both are refused, and
// the source keeps every byte.
TEST(HostileFiles, OutputNamesThatAreLinksToTheSource) {
  const std::string source = "        stop\n";
  {
    Workspace ws;
    write_file(ws.dir + "/p.s", source);
    ASSERT_EQ(::symlink("p.s", (ws.dir + "/p.log").c_str()), 0);
    Proc p = run_vornasm(ws, "p.s");
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.out, hostile::banner() + hostile::report_bare(136, "p.log") + "\n  error(s):   1\n\n");
    EXPECT_EQ(read_file(ws.dir + "/p.s"), source);
    EXPECT_EQ(contents(ws.dir).size(), 2u);
  }
  {
    Workspace ws;
    write_file(ws.dir + "/p.s", source);
    ASSERT_EQ(::link((ws.dir + "/p.s").c_str(), (ws.dir + "/p.cod").c_str()), 0);
    Proc p = run_vornasm(ws, "p.s");
    Outcome o = stop_program("p.s");
    o.codefile_reports = hostile::report_codefile(1, 136, "p.cod");
    o.errors = 1;
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), p.out));
    auto files = contents(ws.dir);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files["p.s"], source);
    EXPECT_EQ(files["p.cod"], source);
    EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), files["p.log"]));
  }
}

// The folder cannot be written: the log cannot be created (100, no pass
// runs) and nothing is left behind. Root ignores permission bits, so as
// root the folder is a read-only tmpfs, or the program runs as "nobody".
TEST(HostileFiles, FolderWithoutWritePermission) {
  Workspace ws;
  const std::string source = "        stop\n";
  bool as_nobody = false;
  if (::geteuid() != 0) {
    write_file(ws.dir + "/p.s", source);
    ASSERT_EQ(::chmod(ws.dir.c_str(), 0555), 0);
  } else if (ws.mount_tmpfs("64k")) {
    write_file(ws.dir + "/p.s", source);
    ASSERT_TRUE(ws.remount_read_only()) << std::strerror(errno);
  } else {
    write_file(ws.dir + "/p.s", source);
    ASSERT_EQ(::chmod(ws.dir.c_str(), 0555), 0);
    as_nobody = true;
  }
  Proc p = run_vornasm(ws, "p.s", as_nobody);
  if (as_nobody && (p.status == 126 || p.status == 127))
    GTEST_SKIP() << "cannot make a folder unwritable here: mounting a read-only tmpfs is not permitted "
                    "and the program cannot run as user nobody (status "
                 << p.status << ")";
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(p.out, hostile::banner() + hostile::report_bare(100) + "\n  error(s):   1\n\n");
  EXPECT_EQ(contents(ws.dir), (std::map<std::string, std::string>{{"p.s", source}}));
}

// A folder holds the code file's name: 134 naming the file; the folder is
// left as it was and no temporary file remains.
TEST(HostileFiles, CodeFileNameTakenByAFolder) {
  Workspace ws;
  write_file(ws.dir + "/p.s", "        stop\n");
  ASSERT_EQ(::mkdir((ws.dir + "/p.cod").c_str(), 0755), 0);
  Proc p = run_vornasm(ws, "p.s");
  Outcome o = stop_program("p.s");
  o.codefile_reports = hostile::report_codefile(1, 134, "p.cod");
  o.errors = 1;
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "");
  EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), p.out));
  auto files = contents(ws.dir);
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files["p.s"], "        stop\n");
  EXPECT_EQ(files["p.cod"], "<dir>");
  EXPECT_TRUE(contents(ws.dir + "/p.cod").empty());
  EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), files["p.log"]));
}

// The disk fills up while the code file is written: 65,536 data bytes give
// a code file of 4,096 records (258,048 bytes) on a tmpfs of 128 KiB. The
// write fails (137), the partial file is removed, the code file of an earlier
// run stays as it was, and the exit status says the run failed.
TEST(HostileFiles, DiskFullWhileWritingTheCodeFile) {
  Workspace ws;
  if (!ws.mount_tmpfs("128k"))
    GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(errno)
                 << "); the disk-full case needs root or CAP_SYS_ADMIN";
  const std::string source = "        .data\n        .byte 1\n        .p2align 16\n";
  const std::string earlier = "T-00000000 04  45 00 0C 00\n";
  write_file(ws.dir + "/p.s", source);
  write_file(ws.dir + "/p.cod", earlier);
  Proc p = run_vornasm(ws, "p.s");
  Outcome o;
  o.source_name = "p.s";
  o.listing = hostile::list_plain('D', 0, "        .data") + "D0000 --01           .byte 1\n" +
              hostile::list_plain('D', 1, "        .p2align 16");
  o.data_bytes = 65536;
  o.codefile_reports = hostile::report_codefile(1, 137, "p.cod");
  o.errors = 1;
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "");
  EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), p.out));
  auto files = contents(ws.dir);
  EXPECT_EQ(files.size(), 3u) << "a partial code file was left behind";
  EXPECT_EQ(files["p.s"], source);
  EXPECT_EQ(files["p.cod"], earlier);
  EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), files["p.log"]));
}

// The disk fills up while the log is written (3,000 listing lines, 78,000
// bytes, on a tmpfs of 64 KiB): the code file cannot be written either
// (137), the log is reported as incomplete (139, console only), the earlier
// code file stays as it was and the status counts both errors.
TEST(HostileFiles, DiskFullWhileWritingTheLog) {
  Workspace ws;
  if (!ws.mount_tmpfs("64k"))
    GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(errno)
                 << "); the disk-full case needs root or CAP_SYS_ADMIN";
  std::string source;
  for (int i = 0; i < 3000; ++i) source += "        stop\n";
  const std::string earlier = "T-00000000 04  45 00 0C 00\n";
  write_file(ws.dir + "/p.s", source);
  write_file(ws.dir + "/p.cod", earlier);
  Proc p = run_vornasm(ws, "p.s");
  EXPECT_EQ(p.status, 2);
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(p.out, hostile::banner() + "  - pass 1\n  - pass 2\n\n  - writing code file\n" +
                       hostile::report_codefile(1, 137, "p.cod") + "\n" + hostile::report_bare(139, "p.log") +
                       "\n  error(s):   2\n\n");
  auto files = contents(ws.dir);
  EXPECT_EQ(files.size(), 3u) << "a partial code file was left behind";
  EXPECT_EQ(files["p.s"], source);
  EXPECT_EQ(files["p.cod"], earlier);
}

// The same source on a disk with room: the code file replaces the earlier
// one (so the case above fails only for want of room).
TEST(HostileFiles, DiskWithRoomWritesTheCodeFile) {
  Workspace ws;
  if (!ws.mount_tmpfs("1m"))
    GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(errno) << ")";
  write_file(ws.dir + "/p.s", "        .data\n        .byte 1\n        .p2align 16\n");
  write_file(ws.dir + "/p.cod", "T-00000000 04  45 00 0C 00\n");
  Proc p = run_vornasm(ws, "p.s");
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "");
  // 4,096 records of 16 bytes: the first holds the byte 1, all others zeros.
  std::string cod;
  for (unsigned a = 0; a < 65536; a += 16) {
    std::string r = "D-";
    hostile::put_hex(r, a, 8, true);
    r += " 16 ";
    for (int i = 0; i < 16; ++i) r += a == 0 && i == 0 ? " 01" : " 00";
    cod += r + "\n";
  }
  auto files = contents(ws.dir);
  EXPECT_EQ(files.size(), 3u);
  EXPECT_TRUE(hostile::same_text(cod, files["p.cod"]));
}

// Includes on disk: a folder (105 naming it), the source itself (its own
// include line is then nested: 103).
TEST(HostileFiles, IncludesThatAreFoldersOrTheSourceItself) {
  {
    Workspace ws;
    const std::string source = "        .include \"sub\"\n        stop\n";
    write_file(ws.dir + "/p.s", source);
    ASSERT_EQ(::mkdir((ws.dir + "/sub").c_str(), 0755), 0);
    Proc p = run_vornasm(ws, "p.s");
    Outcome o;
    o.source_name = "p.s";
    o.pass1 = report(1, 105, 1, "p.s", "sub");
    o.pass2 = false;
    o.errors = 1;
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), p.out));
    auto files = contents(ws.dir);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files["p.s"], source);
    EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), files["p.log"]));
  }
  {
    Workspace ws;
    const std::string source = "        .include \"p.s\"\n        stop\n";
    write_file(ws.dir + "/p.s", source);
    Proc p = run_vornasm(ws, "p.s");
    Outcome o;
    o.source_name = "p.s";
    o.pass1 = report(1, 103, 1, "p.s");
    o.pass2 = false;
    o.errors = 1;
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(hostile::same_text(hostile::expected_console(o), p.out));
    auto files = contents(ws.dir);
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files["p.s"], source);
    EXPECT_TRUE(hostile::same_text(hostile::expected_log(o), files["p.log"]));
  }
}

// A source that is a folder cannot be read: 105 on the console, no pass
// runs; the log holds only the empty label listing and the statistics.
TEST(HostileFiles, SourceThatIsAFolder) {
  Workspace ws;
  ASSERT_EQ(::mkdir((ws.dir + "/q.s").c_str(), 0755), 0);
  Proc p = run_vornasm(ws, "q.s");
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(p.out, hostile::banner() + hostile::report_bare(105, "q.s") + "\n\n  error(s):   1\n\n");
  auto files = contents(ws.dir);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(files["q.s"], "<dir>");
  EXPECT_EQ(files["q.log"], "\n - label listing\n\n\n\n" + hostile::statistics(0, 0, 0));
}
