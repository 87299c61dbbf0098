// What a test reads back of an entry a program wrote: its stat as itself, and a file's bytes.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tests {

// The entry at path as itself (a link not followed); mode 0 when there is none.
inline struct stat entryStat(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) info.st_mode = 0;
  return info;
}

// The bytes of the file at path; empty when it cannot be read.
inline std::string fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tests
