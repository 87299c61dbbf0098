// The file-system calls of leaving the pane, on POSIX.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace platform {

// A path holding a NUL byte names no file: the calls fail rather than act on the part before it.
class PosixFileSystem : public FileSystem {
 public:
  int unlink(const std::string& path) override;
  int symlink(const std::string& target, const std::string& linkPath) override;
  // Made folders get mode 0777 less the umask. A folder there already counts as made, with or
  // without intermediate folders; so does a symbolic link to a folder, while anything else in the
  // way (a file, a link to a file, a dangling link) is a failure. When a later component fails,
  // the folders made before it stay and the call reports false.
  bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) override;
};

}  // namespace platform
