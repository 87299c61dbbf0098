// What a test reads back of an entry a program wrote: its stat as itself, a file's bytes and a
// link's target.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace tests {

// The entry at path as itself (a link not followed); mode 0 when there is none.
inline struct stat entryStat(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) info.st_mode = 0;
  return info;
}

// Whether a folder is at path itself, not a link to one.
inline bool isRealFolder(const std::string& path) { return S_ISDIR(entryStat(path).st_mode); }

// The bytes of the file at path; empty when it cannot be read.
inline std::string fileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the symbolic link at path says, whole however long; none where no link is.
inline std::optional<std::string> linkTarget(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace tests
