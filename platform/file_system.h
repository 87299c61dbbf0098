// The file-system calls that leaving the pane makes.
#pragma once

#include <string>

namespace platform {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // 0, or -1 on any failure.
  virtual int unlink(const std::string& path) = 0;
  // Makes a symbolic link at linkPath pointing at target, which need not exist. 0, or -1.
  virtual int symlink(const std::string& target, const std::string& linkPath) = 0;
  // True when a folder is at path afterwards, made now or there already; anything else in the way
  // is a failure.
  virtual bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) = 0;
};

}  // namespace platform
