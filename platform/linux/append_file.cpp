#include "platform/linux/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

AppendOpening refused(AppendRefusal refusal, int error = 0) {
  return {Descriptor(), refusal, error};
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

// Makes each missing folder of path, private to the user; those already there stay as they are.
void makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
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
  return {std::move(file), AppendRefusal::kNone, 0};
}

AppendOpening openInPrivateFolder(const std::string& folderPath, const std::string& name) {
  makeFolders(folderPath);
  const Descriptor folder(
      ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) return refused(AppendRefusal::kSystemError, errno);
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) return refused(AppendRefusal::kSystemError, errno);
  if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return refused(AppendRefusal::kFolderNotPrivate);
  return openToAppend(folder.get(), name);
}

}  // namespace platform
