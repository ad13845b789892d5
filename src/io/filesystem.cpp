#include "io/filesystem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/interrupt.h"

namespace vorn {

namespace {

class FileStream final : public SourceStream {
 public:
  explicit FileStream(std::FILE* fp) : fp_(fp) {}
  ~FileStream() override { std::fclose(fp_); }
  long read(char* buf, size_t n) override {
    size_t got = std::fread(buf, 1, n, fp_);
    if (got == 0 && std::ferror(fp_)) return -1;
    return static_cast<long>(got);
  }
  int64_t size() const override {
    struct stat st;
    if (::fstat(::fileno(fp_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
  }
  int64_t modified() const override { return modified_; }
  void note_modified() {
    struct stat st;
    if (::fstat(::fileno(fp_), &st) == 0)
      modified_ = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }

 private:
  std::FILE* fp_;
  int64_t modified_ = 0;
};

}  // namespace

long MemoryStream::read(char* buf, size_t n) {
  if (fail_ == Fail::at_open) return -1;
  if (pos_ == bytes_.size()) return fail_ == Fail::at_end ? -1 : 0;
  if (n > bytes_.size() - pos_) n = bytes_.size() - pos_;
  std::memcpy(buf, bytes_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

std::unique_ptr<SourceStream> RealFileSystem::open_read(const std::string& path) {
  // A source is read more than once (both passes, and the parts of pass 2),
  // so it must give the same bytes each time: a FIFO, a pipe, a terminal or
  // a device such as /dev/zero would give others, none, or never end. Such a
  // file is not even opened, as opening a device can do things of its own;
  // O_NONBLOCK keeps the open from waiting for a writer should a FIFO take
  // the name in between, and the check is made again on what was opened.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* fp = nullptr;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 &&
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
    fp = ::fdopen(fd, "rb");
  if (!fp) {
    ::close(fd);
    return nullptr;
  }
  try {
    auto stream = std::make_unique<FileStream>(fp);
    stream->note_modified();
    return stream;
  } catch (...) {
    std::fclose(fp);
    throw;
  }
}

std::unique_ptr<OutBuf> RealFileSystem::open_write(const std::string& path) {
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return nullptr;
  auto out = std::make_unique<OutBuf>(fp, true);
  out->write_behind();
  return out;
}

std::unique_ptr<OutBuf> RealFileSystem::open_temp(const std::string& final_path,
                                                  std::string& temp_path) {
  // A directory (or anything but a regular file) of that name cannot be
  // replaced by the code file.
  struct stat st;
  if (::stat(final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  // A short name of its own in the same folder (a rename does not cross file
  // systems): any name the file system allows for the final file works,
  // however long, which the final name with a suffix would not.
  const size_t slash = final_path.rfind('/');
  std::string templ =
      (slash == std::string::npos ? std::string() : final_path.substr(0, slash + 1)) + temp_prefix_ + "XXXXXX";
  const int fd = create_temporary(templ);
  if (fd < 0) return nullptr;
  // mkstemp creates the file readable by its owner only; give it the mode an
  // ordinary fopen would have given it.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* fp = ::fdopen(fd, "wb");
  if (!fp) {
    const int why = errno;
    ::close(fd);
    remove_temporary(templ);
    errno = why;
    return nullptr;
  }
  try {
    auto out = std::make_unique<OutBuf>(fp, true);
    fp = nullptr;  // the buffer owns it now
    temp_path = templ;
    out->write_behind();
    return out;
  } catch (...) {
    if (fp) std::fclose(fp);
    remove_temporary(templ);
    throw;
  }
}

bool RealFileSystem::rename_over(const std::string& temp_path, const std::string& final_path) {
  return settle_temporary(temp_path, final_path);
}

void RealFileSystem::remove(const std::string& path) { remove_temporary(path); }

bool RealFileSystem::same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

size_t RealFileSystem::rename_all(const std::vector<std::pair<std::string, std::string>>& moves) {
  return settle_temporaries(moves);
}

namespace {

// The folder part of `path` ("." for a bare name) and its last component.
std::pair<std::string, std::string> split_path(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

int RealFileSystem::output_problem(const std::string& path) {
  const auto [folder, last] = split_path(path);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  const long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max > 0 && last.size() > static_cast<size_t>(name_max)) return ENAMETOOLONG;
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return EISDIR;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

bool RealFileSystem::special_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

namespace {

// Follows the symbolic links that the last component of `path` is, at most
// 40 as the kernel does, to a name that is not a link (it need not exist:
// a link may lead to a file yet to be made). False for a loop or a link
// that cannot be read.
bool follow_links(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return false;
    target.resize(static_cast<size_t>(n));
    // A relative link is relative to the folder that holds it.
    const size_t slash = path.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    path = std::move(target);
  }
  return false;
}

}  // namespace

FileSystem::OutputKind RealFileSystem::output_kind(std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    struct stat so;
    if (::fstat(STDOUT_FILENO, &so) == 0 && so.st_dev == st.st_dev && so.st_ino == st.st_ino)
      return OutputKind::standard_output;
    if (!S_ISREG(st.st_mode)) return OutputKind::direct;
  } else if (errno != ENOENT) {
    // A loop of links, a folder that cannot be searched: the open reports
    // it, and nothing is replaced.
    return OutputKind::direct;
  }
  std::string target = path;
  if (!follow_links(target)) return OutputKind::direct;
  path = std::move(target);
  return OutputKind::replace;
}

std::string RealFileSystem::identity_name(const std::string& path) {
  std::string target = path;
  if (!follow_links(target)) target = path;
  const auto [folder, last] = split_path(target);
  char resolved[PATH_MAX];
  if (!::realpath(folder.c_str(), resolved)) return target;
  std::string name = resolved;
  if (name != "/") name += '/';
  return name + last;
}

std::unique_ptr<SourceStream> MemoryFileSystem::open_read(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return nullptr;
  int open;
  {
    std::lock_guard<std::mutex> lock(opens_mutex_);
    open = ++opens_[path];
  }
  if (auto f = faults.find(path); f != faults.end() && open >= f->second.from_open)
    return std::make_unique<MemoryStream>(it->second.substr(0, f->second.after), MemoryStream::Fail::at_end);
  if (auto c = changes.find(path); c != changes.end() && open >= c->second.from_open)
    return std::make_unique<MemoryStream>(c->second.bytes, MemoryStream::Fail::never);
  return std::make_unique<MemoryStream>(
      it->second, unreadable.count(path) != 0 ? MemoryStream::Fail::at_open : MemoryStream::Fail::never);
}

std::unique_ptr<OutBuf> MemoryFileSystem::open_write(const std::string& path) {
  if (refuse_writes) return nullptr;
  files[path].clear();
  auto out = std::make_unique<OutBuf>();
  out->on_close([this, path](const std::string& s) { files[path] = s; });
  return out;
}

std::unique_ptr<OutBuf> MemoryFileSystem::open_temp(const std::string& final_path,
                                                    std::string& temp_path) {
  if (refuse_writes) {
    errno = EACCES;
    return nullptr;
  }
  if (no_folder.count(final_path)) {
    errno = ENOENT;
    return nullptr;
  }
  temp_path = final_path + ".tmp" + std::to_string(++temp_counter_);
  if (!full.count(final_path)) return open_write(temp_path);
  // A full disk: half of what is written arrives, and the close fails.
  files[temp_path].clear();
  auto out = std::make_unique<OutBuf>();
  OutBuf* raw = out.get();
  out->on_close([this, temp_path, raw](const std::string& s) {
    files[temp_path] = s.substr(0, s.size() / 2);
    raw->mark_failed();
  });
  return out;
}

int MemoryFileSystem::output_problem(const std::string& path) {
  if (no_folder.count(path)) return ENOENT;
  return refuse_writes ? EACCES : 0;
}

bool MemoryFileSystem::rename_over(const std::string& temp_path, const std::string& final_path) {
  auto it = files.find(temp_path);
  if (it == files.end()) return false;
  files[final_path] = std::move(it->second);
  files.erase(temp_path);
  return true;
}

void MemoryFileSystem::remove(const std::string& path) { files.erase(path); }

bool MemoryFileSystem::same_file(const std::string& a, const std::string& b) {
  return a == b && files.count(a) != 0;
}

}  // namespace vorn
