#include "lsp/overlay_fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vorn::lsp {

std::string normal_path(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  return p.lexically_normal().string();
}

std::unique_ptr<SourceStream> OverlayFileSystem::open_read(const std::string& path) {
  if (!buffers.empty()) {
    auto it = buffers.find(normal_path(path));
    if (it != buffers.end()) return MemoryStream::view(it->second, MemoryStream::Fail::never);
  }
  return disk_.open_read(path);
}

std::unique_ptr<OutBuf> OverlayFileSystem::open_write(const std::string&) { return std::make_unique<OutBuf>(); }

// Nothing is written, but an output whose folder the command line could not
// write into fails here too, so that its report is the same.
std::unique_ptr<OutBuf> OverlayFileSystem::open_temp(const std::string& final_path, std::string& temp_path) {
  const size_t slash = final_path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : final_path.substr(0, slash);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0)
    return nullptr;
  temp_path = final_path + ".unwritten";
  return std::make_unique<OutBuf>();
}

bool OverlayFileSystem::rename_over(const std::string&, const std::string&) { return true; }

void OverlayFileSystem::remove(const std::string&) {}

bool OverlayFileSystem::same_file(const std::string& a, const std::string& b) {
  if (disk_.same_file(a, b)) return true;
  // A buffer that is not on disk yet is the same file as its own name only.
  const std::string na = normal_path(a);
  return na == normal_path(b) && buffers.count(na) != 0;
}

bool OverlayFileSystem::special_file(const std::string& path) {
  if (buffers.count(normal_path(path))) return false;
  return disk_.special_file(path);
}

bool OverlayFileSystem::text(const std::string& path, std::string& out) {
  auto it = buffers.find(normal_path(path));
  if (it != buffers.end()) {
    out = it->second;
    return true;
  }
  auto stream = disk_.open_read(path);
  if (!stream) return false;
  out.clear();
  char buf[65536];
  long n;
  while ((n = stream->read(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return n == 0;
}

}  // namespace vorn::lsp
