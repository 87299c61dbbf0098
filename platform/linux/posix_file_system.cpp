#include "platform/linux/posix_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

bool holdsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

bool isFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir reports EEXIST, EACCES or EROFS for a folder already there depending on the file system and
// the order of its checks; what counts is whether a folder is there afterwards.
bool makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  return isFolder(path);
}

}  // namespace

int PosixFileSystem::unlink(const std::string& path) {
  if (holdsNul(path)) {
    errno = EINVAL;
    return -1;
  }
  return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

int PosixFileSystem::symlink(const std::string& target, const std::string& linkPath) {
  if (holdsNul(target) || holdsNul(linkPath)) {
    errno = EINVAL;
    return -1;
  }
  return ::symlink(target.c_str(), linkPath.c_str()) == 0 ? 0 : -1;
}

bool PosixFileSystem::createDirectoryAtPath(const std::string& path,
                                            bool withIntermediateDirectories) {
  if (path.empty() || holdsNul(path)) return false;
  if (withIntermediateDirectories) {
    // Each prefix that ends a component, leftmost first; a leading slash is no component.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
      if (path[slash - 1] == '/') continue;
      if (!makeFolder(path.substr(0, slash))) return false;
    }
  }
  return makeFolder(path);
}

}  // namespace platform
