// The file system the language server assembles through: the buffers open
// in the editor take the place of the files of the same name on disk, every
// other file is read from disk, and nothing is ever written (the log, the
// code file and a dependency file go to memory and are dropped; one whose
// folder cannot be written fails to open, as it would on the command line).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "io/filesystem.h"

namespace vorn::lsp {

// A path made absolute (against the current folder) and normal ("a/./b",
// "a/x/../b" -> "a/b"), the key of an open buffer.
std::string normal_path(const std::string& path);

class OverlayFileSystem final : public FileSystem {
 public:
  // The open buffers by normal path.
  std::map<std::string, std::string> buffers;

  std::unique_ptr<SourceStream> open_read(const std::string& path) override;
  std::unique_ptr<OutBuf> open_write(const std::string& path) override;
  std::unique_ptr<OutBuf> open_temp(const std::string& final_path, std::string& temp_path) override;
  bool rename_over(const std::string& temp_path, const std::string& final_path) override;
  void remove(const std::string& path) override;
  bool same_file(const std::string& a, const std::string& b) override;
  bool special_file(const std::string& path) override;

  // The text of `path`: its buffer, or the file on disk; false when neither.
  bool text(const std::string& path, std::string& out);

 private:
  RealFileSystem disk_;
};

}  // namespace vorn::lsp
