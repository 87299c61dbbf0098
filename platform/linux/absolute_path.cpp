#include "platform/linux/absolute_path.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/path.h"

namespace platform {
namespace {

// As many links as the kernel follows for one path before it gives up with ELOOP.
constexpr int kMostLinks = 40;

bool holdsDotDot(const std::string& path) { return (path + '/').find("/../") != std::string::npos; }

// What ".." after a folder names, found the way the kernel walks a path. The folder's own links
// before its last component are followed by lstat, as the kernel follows them.
class SystemParents {
 public:
  std::optional<std::string> operator()(const std::string& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return std::nullopt;
    // A real folder's ".." is the folder that holds it, a mount's root included.
    if (S_ISDIR(info.st_mode)) return parentPath(folder);
    if (!S_ISLNK(info.st_mode) || linksLeft_ == 0) return std::nullopt;
    --linksLeft_;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(folder.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return std::nullopt;
    const std::string_view written(target, static_cast<std::size_t>(length));
    const std::string resolved = normalPath(
        written.front() == '/' ? std::string(written) : childPath(parentPath(folder), written),
        std::ref(*this));
    if (holdsDotDot(resolved)) return std::nullopt;
    return (*this)(resolved);
  }

 private:
  int linksLeft_ = kMostLinks;
};

}  // namespace

std::optional<std::string> absolutePath(std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::string joined;
  if (path.front() != '/') {
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd || cwd.get()[0] != '/') return std::nullopt;
    joined = childPath(cwd.get(), path);
  } else {
    joined = path;
  }
  SystemParents parents;
  return normalPath(joined, std::ref(parents));
}

std::optional<std::string> canonicalPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace platform
