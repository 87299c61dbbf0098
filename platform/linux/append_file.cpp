#include "platform/linux/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/path.h"

namespace platform {
namespace {

AppendOpening refused(AppendRefusal refusal, int error = 0, std::string at = {}) {
  return {Descriptor(), refusal, error, std::move(at)};
}

// Why what is open at descriptor is not to be appended to; kNone when it may be.
AppendRefusal unsuitable(int descriptor, int& error) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    error = errno;
    return AppendRefusal::kSystemError;
  }
  if (S_ISCHR(status.st_mode)) return AppendRefusal::kNone;
  if (!S_ISREG(status.st_mode)) return AppendRefusal::kNotRegularFile;
  if (status.st_uid != ::geteuid()) return AppendRefusal::kOtherUsers;
  if (status.st_nlink != 1) return AppendRefusal::kSeveralNames;
  return AppendRefusal::kNone;
}

}  // namespace

AppendOpening openToAppend(int folder, const std::string& name) {
  Descriptor file(::openat(
      folder, name.c_str(),
      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600));
  if (!file.valid()) {
    return errno == ELOOP ? refused(AppendRefusal::kSymbolicLink)
                          : refused(AppendRefusal::kSystemError, errno);
  }
  int error = 0;
  if (const AppendRefusal refusal = unsuitable(file.get(), error); refusal != AppendRefusal::kNone)
    return refused(refusal, error);
  // Opened without blocking only so as not to wait for a FIFO; the lines are written blocking.
  ::fcntl(file.get(), F_SETFL, O_APPEND);
  return {std::move(file), AppendRefusal::kNone, 0, {}};
}

AppendOpening openInPrivateFolder(const std::string& folderPath, const std::string& name,
                                  const TrustedOnTheWay& onTheWay) {
  constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  if (folderPath.empty() || folderPath.front() != '/') {
    return refused(AppendRefusal::kSystemError, EINVAL);
  }
  // The root is where every way starts: whoever could change it could change anything.
  Descriptor folder(::open("/", kFolderFlags));
  std::string path = "/";
  bool made = false;  // the folder in hand was made just now
  const std::vector<std::string_view> components = pathComponents(folderPath);
  if (!folder.valid()) return refused(AppendRefusal::kSystemError, errno);
  for (std::size_t i = 0;; ++i) {
    struct stat status {};
    if (::fstat(folder.get(), &status) != 0) return refused(AppendRefusal::kSystemError, errno);
    if (i == components.size()) {
      if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refused(AppendRefusal::kFolderNotPrivate);
      break;
    }
    if (!made && !onTheWay(status.st_uid, status.st_mode)) {
      return refused(AppendRefusal::kFolderOnTheWay, 0, path);
    }
    const std::string component(components[i]);
    path = childPath(path, component);
    made = ::mkdirat(folder.get(), component.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return refused(AppendRefusal::kSystemError, errno);
    // kFolderFlags carries O_NOFOLLOW: a link put there after the mkdirat is refused below.
    Descriptor below(::openat(folder.get(), component.c_str(), kFolderFlags));
    if (!below.valid()) {
      const int error = errno;
      struct stat there {};
      if (::fstatat(folder.get(), component.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(there.st_mode)) {
        return refused(AppendRefusal::kLinkOnTheWay, 0, path);
      }
      return refused(AppendRefusal::kSystemError, error);
    }
    folder = std::move(below);
  }
  return openToAppend(folder.get(), name);
}

}  // namespace platform
