#include "platform/linux/posix_file_system.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A single component: empty, "." and ".." would reach another folder than the one named.
bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         !holdsNul(name);
}

int descriptorOf(OpenFolder& folder) {
  auto* posix = dynamic_cast<PosixFolder*>(&folder);
  return posix ? posix->descriptor() : -1;
}

// Random, so that no one can hold the name ready for us; a name taken is only tried again.
std::string temporaryName(const std::string& name, int attempt) {
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    const auto pid = static_cast<unsigned>(::getpid());
    random[0] = static_cast<unsigned char>(pid);
    random[1] = static_cast<unsigned char>(pid >> 8);
    random[2] = static_cast<unsigned char>(attempt);
  }
  std::string text = "." + name + ".";
  for (unsigned char byte : random) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    text += hex;
  }
  return text;
}

}  // namespace

PosixFolder::PosixFolder(int fd) : fd_(fd) { reread(); }

void PosixFolder::reread() {
  struct stat st {};
  if (::fstat(fd_, &st) == 0) {
    owner_ = st.st_uid;
    mode_ = st.st_mode & 07777;
  }
}

PosixFolder::~PosixFolder() { ::close(fd_); }

std::unique_ptr<OpenFolder> PosixFileSystem::openFolder(const std::string& path) {
  if (path.empty() || holdsNul(path)) return nullptr;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFolder>(fd);
}

std::unique_ptr<OpenFolder> PosixFileSystem::openFolderIn(OpenFolder& parent,
                                                          const std::string& name,
                                                          std::uint32_t mode) {
  bool made = false;
  const int parentFd = descriptorOf(parent);
  if (parentFd < 0 || !plainName(name)) return nullptr;
  int fd = ::openat(parentFd, name.c_str(), kFolderFlags);
  if (fd < 0 && errno == ENOENT) {
    if (::mkdirat(parentFd, name.c_str(), 0700) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      return nullptr;
    }
    fd = ::openat(parentFd, name.c_str(), kFolderFlags);
  }
  // A link at name gives ELOOP, a file ENOTDIR: both refused here.
  if (fd < 0) return nullptr;
  auto folder = std::make_unique<PosixFolder>(fd);
  // Only a folder made here that is still the running user's gets its mode; one put in its place
  // meanwhile stays as it is, for the caller to judge.
  if (made && folder->owner() == runningUser()) {
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return nullptr;
    folder->reread();
  }
  return folder;
}

bool PosixFileSystem::holdsNonFolder(OpenFolder& folder, std::string_view relativePath) {
  int at = descriptorOf(folder);
  if (at < 0 || holdsNul(relativePath)) return false;
  int owned = -1;
  bool found = false;
  for (std::size_t start = 0;;) {
    const std::size_t slash = relativePath.find('/', start);
    const std::string name(relativePath.substr(start, slash - start));
    if (!plainName(name)) break;
    if (slash == std::string_view::npos) {
      struct stat st {};
      found = ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
      break;
    }
    const int next = ::openat(at, name.c_str(), kFolderFlags);
    if (owned >= 0) ::close(owned);
    if (next < 0) return false;
    at = owned = next;
    start = slash + 1;
  }
  if (owned >= 0) ::close(owned);
  return found;
}

int PosixFileSystem::replaceWithLink(OpenFolder& folder, const std::string& target,
                                     const std::string& name) {
  const int fd = descriptorOf(folder);
  if (fd < 0 || !plainName(name) || holdsNul(target)) {
    errno = EINVAL;
    return -1;
  }
  std::string temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = temporaryName(name, attempt);
    if (::symlinkat(target.c_str(), fd, temporary.c_str()) == 0) break;
    if (errno != EEXIST || attempt == 8) return -1;
  }
  if (::renameat(fd, temporary.c_str(), fd, name.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(fd, temporary.c_str(), 0);
    errno = error;
    return -1;
  }
  return 0;
}

std::uint32_t PosixFileSystem::runningUser() const { return ::geteuid(); }

}  // namespace platform
