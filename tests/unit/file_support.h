// Test support: reading and writing whole files, and what a folder holds.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vorn::test_files {

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  f.close();
  ASSERT_TRUE(f.good()) << path;
}

// What a folder holds: name -> contents; "<dir>", "<fifo>", "<device>" and
// "<link to T>" for what is not a regular file.
inline std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> m;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      const std::string path = dir + "/" + n;
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        char buf[4096];
        ssize_t len = ::readlink(path.c_str(), buf, sizeof buf);
        m[n] = "<link to " + std::string(buf, len > 0 ? static_cast<size_t>(len) : 0) + ">";
      } else if (S_ISDIR(st.st_mode)) {
        m[n] = "<dir>";
      } else if (S_ISFIFO(st.st_mode)) {
        m[n] = "<fifo>";
      } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        m[n] = "<device>";
      } else {
        m[n] = read_file(path);
      }
    }
    ::closedir(d);
  }
  return m;
}

}  // namespace vorn::test_files
