// The assembler's only door to files.
//
// The program uses RealFileSystem; tests and the fuzzer use MemoryFileSystem,
// which keeps sources and outputs in a map and never touches the disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <set>

#include "io/outbuf.h"

namespace vorn {

// A source opened for reading, read in large chunks.
class SourceStream {
 public:
  virtual ~SourceStream() = default;
  // Reads up to n bytes; returns the count, 0 at the end, -1 on a read error.
  virtual long read(char* buf, size_t n) = 0;
  // The size in bytes, or -1 when it is not known.
  virtual int64_t size() const { return -1; }
  // When the file was last modified when it was opened (nanoseconds), or 0
  // when that is not known.
  virtual int64_t modified() const { return 0; }
};

// Bytes in memory as a source stream: the bytes of a string it keeps, or a
// view of bytes that outlive it. A read error can be made to come at the
// first read or after the last byte.
class MemoryStream final : public SourceStream {
 public:
  enum class Fail { never, at_open, at_end };
  MemoryStream(std::string bytes, Fail fail) : owned_(std::move(bytes)), bytes_(owned_), fail_(fail) {}
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  static std::unique_ptr<MemoryStream> view(std::string_view bytes, Fail fail) {
    auto s = std::make_unique<MemoryStream>(std::string(), fail);
    s->bytes_ = bytes;
    return s;
  }
  long read(char* buf, size_t n) override;
  int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::string owned_;
  std::string_view bytes_;
  size_t pos_ = 0;
  Fail fail_;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // nullptr when the file cannot be opened.
  virtual std::unique_ptr<SourceStream> open_read(const std::string& path) = 0;
  // Creates or truncates a file for writing; nullptr when that fails.
  virtual std::unique_ptr<OutBuf> open_write(const std::string& path) = 0;
  // Opens a fresh temporary file beside `final_path` and returns its name in
  // `temp_path`; nullptr when that fails.
  virtual std::unique_ptr<OutBuf> open_temp(const std::string& final_path,
                                            std::string& temp_path) = 0;
  // Replaces `final_path` by `temp_path` in one step.
  virtual bool rename_over(const std::string& temp_path, const std::string& final_path) = 0;
  virtual void remove(const std::string& path) = 0;
  // True when both names lead to one existing file.
  virtual bool same_file(const std::string& a, const std::string& b) = 0;

  // Why a file of the name `path` could not be created, as an errno value
  // (its folder is missing or not writable, its last component is too long
  // for the folder, a folder has that name), or 0 when nothing speaks
  // against it. Asked before the assembly starts.
  virtual int output_problem(const std::string& path) {
    (void)path;
    return 0;
  }
  // The name of the file `path` leads to, for comparing names of files that
  // need not exist yet: its folder made absolute with the links in it
  // resolved, and links that the last component is followed.
  virtual std::string identity_name(const std::string& path) { return path; }
  // Puts every temporary of `moves` (temporary, final name) in place, in
  // order, with the interrupt signals held until the last is renamed: an
  // interrupt comes before the first or after the last. Stops at the first
  // rename that fails and returns how many were made.
  virtual size_t rename_all(const std::vector<std::pair<std::string, std::string>>& moves) {
    size_t done = 0;
    for (const auto& [temp, final_path] : moves) {
      if (!rename_over(temp, final_path)) break;
      ++done;
    }
    return done;
  }

  // True when `path` names something that exists but is not a regular file
  // (a folder, a device, a FIFO, a socket): open_read refuses it.
  virtual bool special_file(const std::string& path) {
    (void)path;
    return false;
  }

  // How an output that a user names is written:
  //  - replace: through a temporary (open_temp) renamed over `path` when
  //    complete;
  //  - direct: `path` is opened and written as it is, with no temporary (a
  //    device, a FIFO, or a name that is wrong in a way the open will
  //    report);
  //  - standard_output: `path` is the file standard output goes to.
  // A symbolic link is followed: `path` comes back as the name of the file
  // it leads to, so that replacing that file leaves the link a link.
  enum class OutputKind { replace, direct, standard_output };
  virtual OutputKind output_kind(std::string& path) {
    (void)path;
    return OutputKind::replace;
  }
};

class RealFileSystem final : public FileSystem {
 public:
  // The temporaries are named `temp_prefix` and six random characters, in
  // the folder of the file they replace.
  explicit RealFileSystem(std::string temp_prefix = ".vornasm-") : temp_prefix_(std::move(temp_prefix)) {}
  // Only regular files are opened: a source is read more than once.
  std::unique_ptr<SourceStream> open_read(const std::string& path) override;
  std::unique_ptr<OutBuf> open_write(const std::string& path) override;
  std::unique_ptr<OutBuf> open_temp(const std::string& final_path,
                                    std::string& temp_path) override;
  bool rename_over(const std::string& temp_path, const std::string& final_path) override;
  void remove(const std::string& path) override;
  bool same_file(const std::string& a, const std::string& b) override;
  bool special_file(const std::string& path) override;
  OutputKind output_kind(std::string& path) override;
  int output_problem(const std::string& path) override;
  std::string identity_name(const std::string& path) override;
  size_t rename_all(const std::vector<std::pair<std::string, std::string>>& moves) override;

 private:
  std::string temp_prefix_;
};

class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  // Names that open_read refuses to read past the open (like a directory).
  std::map<std::string, bool> unreadable;
  // Names whose reads fail after `after` bytes from their `from_open`-th
  // opening on (1 the first), as on a disk that goes bad during the run.
  struct ReadFault {
    int from_open;
    size_t after;
  };
  std::map<std::string, ReadFault> faults;
  // Names that read as other bytes from their `from_open`-th opening on, as
  // a file that is changed while the assembler runs.
  struct Change {
    int from_open;
    std::string bytes;
  };
  std::map<std::string, Change> changes;
  // When set, every open for writing fails.
  bool refuse_writes = false;
  // Outputs whose temporary is written only in part and whose close fails,
  // as on a full disk (the final names).
  std::set<std::string> full;
  // Outputs whose folder is missing (the final names): output_problem
  // says ENOENT and open_temp fails.
  std::set<std::string> no_folder;

  MemoryFileSystem() = default;
  // A copy holds the same files and faults, with no opens counted yet.
  MemoryFileSystem(const MemoryFileSystem& o)
      : files(o.files),
        unreadable(o.unreadable),
        faults(o.faults),
        changes(o.changes),
        refuse_writes(o.refuse_writes),
        full(o.full),
        no_folder(o.no_folder) {}
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  std::unique_ptr<SourceStream> open_read(const std::string& path) override;
  std::unique_ptr<OutBuf> open_write(const std::string& path) override;
  std::unique_ptr<OutBuf> open_temp(const std::string& final_path,
                                    std::string& temp_path) override;
  bool rename_over(const std::string& temp_path, const std::string& final_path) override;
  void remove(const std::string& path) override;
  bool same_file(const std::string& a, const std::string& b) override;
  int output_problem(const std::string& path) override;

 private:
  int temp_counter_ = 0;
  // Worker threads may open sources at once.
  std::mutex opens_mutex_;
  std::map<std::string, int> opens_;
};

}  // namespace vorn
