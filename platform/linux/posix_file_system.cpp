#include "platform/linux/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/linux/descriptor.h"
#include "platform/linux/folder_tree.h"
#include "platform/linux/random_name.h"
#include "platform/path.h"

namespace platform {
namespace {

// Search only: whoever may enter a folder may open it so, whether or not they may list it. A link
// opened with these flags is no folder and fails.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t kRandomDigits = 12;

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

// The temporary names of a link called name: random, so that no one can hold the name ready for
// us; a name taken is only tried again.
std::string temporaryPrefix(std::string_view name) {
  return std::string(".").append(name).append(".");
}

}  // namespace

PosixFolder::PosixFolder(Descriptor folder) : folder_(std::move(folder)) { reread(); }

void PosixFolder::reread() {
  struct stat st {};
  if (::fstat(folder_.get(), &st) == 0) {
    owner_ = st.st_uid;
    mode_ = st.st_mode & 07777;
    identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  }
}

Descriptor PosixFolder::openForReading() const {
  // "." is the folder this one holds, opened again for reading: no name is looked up that a link
  // could take the place of.
  return Descriptor(::openat(folder_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::unique_ptr<PosixFolder> openFolderWithoutLinks(const std::string& path) {
  if (path.empty() || path.front() != '/' || holdsNul(path)) return nullptr;
  Descriptor at(::open("/", kFolderFlags));
  for (const std::string_view component : pathComponents(path)) {
    if (!at.valid()) break;
    if (component == ".") continue;
    // A path without links needs no "..", and one after a link would leave the folder named.
    if (component == "..") return nullptr;
    at = Descriptor(::openat(at.get(), std::string(component).c_str(), kFolderFlags));
  }
  if (!at.valid()) return nullptr;
  return std::make_unique<PosixFolder>(std::move(at));
}

std::unique_ptr<OpenFolder> PosixFileSystem::openFolder(const std::string& path) {
  std::unique_ptr<PosixFolder> folder = openFolderWithoutLinks(path);
  if (!folder || !chosen_ || !chosen_->choseFolders()) return folder;
  // A path that names no chosen folder is not taken on trust: it could be anyone's.
  const std::optional<FolderIdentity> chosen = chosen_->chosenFolderAt(path);
  if (!chosen || *chosen != folder->identity()) return nullptr;
  return folder;
}

std::optional<FolderIdentity> PosixFileSystem::folderIdentity(const std::string& path) {
  struct stat st {};
  if (holdsNul(path) || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::nullopt;
  }
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

std::unique_ptr<OpenFolder> PosixFileSystem::openFolderIn(OpenFolder& parent,
                                                          const std::string& name,
                                                          std::uint32_t mode) {
  bool made = false;
  const int parentFd = descriptorOf(parent);
  if (parentFd < 0 || !plainName(name)) return nullptr;
  Descriptor opened(::openat(parentFd, name.c_str(), kFolderFlags));
  if (!opened.valid() && errno == ENOENT) {
    if (::mkdirat(parentFd, name.c_str(), 0700) == 0) {
      made = true;
    } else if (errno != EEXIST) {
      return nullptr;
    }
    opened = Descriptor(::openat(parentFd, name.c_str(), kFolderFlags));
  }
  // A link at name gives ELOOP, a file ENOTDIR: both refused here.
  if (!opened.valid()) return nullptr;
  auto folder = std::make_unique<PosixFolder>(std::move(opened));
  // Only a folder made here that is still this process's gets its mode; one put in its place
  // meanwhile stays as it is, for the caller to judge.
  if (made && folder->owner() == ::geteuid()) {
    const Descriptor readable = folder->openForReading();
    if (!readable.valid() || ::fchmod(readable.get(), static_cast<mode_t>(mode)) != 0) {
      return nullptr;
    }
    folder->reread();
  }
  return folder;
}

bool PosixFileSystem::holdsNonFolder(OpenFolder& folder, std::string_view relativePath) {
  int at = descriptorOf(folder);
  if (at < 0 || holdsNul(relativePath)) return false;
  const std::vector<std::string_view> components = pathComponents(relativePath);
  Descriptor owned;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string name(components[i]);
    if (!plainName(name)) return false;
    if (i + 1 == components.size()) {
      struct stat st {};
      return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
    }
    owned = Descriptor(::openat(at, name.c_str(), kFolderFlags));
    if (!owned.valid()) return false;
    at = owned.get();
  }
  return false;
}

std::optional<LinkFault> PosixFileSystem::replaceWithLink(OpenFolder& folder,
                                                          const std::string& target,
                                                          const std::string& name) {
  const int fd = descriptorOf(folder);
  if (fd < 0 || !plainName(name) || holdsNul(target)) {
    errno = EINVAL;
    return LinkFault::kLinkNotMade;
  }
  // Links a hand-off cut short left, of the user's it acts for.
  removeLeftOvers(fd, temporaryPrefix(name), kRandomDigits, S_IFLNK, user_);
  std::string temporary;
  for (int attempt = 0;; ++attempt) {
    temporary = temporaryName(temporaryPrefix(name), kRandomDigits);
    if (::symlinkat(target.c_str(), fd, temporary.c_str()) == 0) break;
    if (errno != EEXIST || attempt == 8) return LinkFault::kLinkNotMade;
  }
  if (::renameat(fd, temporary.c_str(), fd, name.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(fd, temporary.c_str(), 0);
    errno = error;
    return LinkFault::kEntryNotReplaced;
  }
  return std::nullopt;
}

bool PosixFileSystem::isTemporaryName(std::string_view name, std::string_view linkName) {
  return platform::isTemporaryName(name, temporaryPrefix(linkName), kRandomDigits);
}

std::uint32_t PosixFileSystem::runningUser() const { return user_; }

}  // namespace platform
