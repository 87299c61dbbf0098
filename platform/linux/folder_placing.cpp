#include "platform/linux/folder_placing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/linux/folder_listing.h"
#include "platform/linux/folder_tree.h"
#include "platform/linux/random_name.h"
#include "platform/path.h"

namespace platform {
namespace {

// Each file is written under such a name beside its own, and renamed over it once whole.
constexpr std::string_view kTemporaryPrefix = ".installpane-";
constexpr std::size_t kTemporaryDigits = 16;

}  // namespace

FolderPlacing::FolderPlacing(Descriptor folder, std::string folderPath, PlacingCalls calls,
                             SourceHold hold)
    : folder_(std::move(folder)),
      folderPath_(std::move(folderPath)),
      calls_(std::move(calls)),
      hold_(hold) {}

bool FolderPlacing::fail(PlacingFault fault, const std::string& path, int error) {
  failure_ = {.fault = fault, .path = path, .error = error};
  return false;
}

bool FolderPlacing::enter(const std::string& subfolder) {
  for (const std::string_view component : pathComponents(subfolder)) {
    const std::string name(component);
    const std::string path = childPath(folderPath_, name);
    bool made = false;
    Descriptor below = folderBelow(folder_.get(), path, name, made);
    if (!below.valid()) return false;
    if (made) calls_.placed(path);
    folder_ = std::move(below);
    folderPath_ = path;
  }
  return true;
}

bool FolderPlacing::check(const std::string& source) {
  return placeEntry(AT_FDCWD, source, source, -1, folderPath_, "", false);
}

bool FolderPlacing::place(const std::string& source) {
  const std::vector<std::string_view> components = pathComponents(source);
  const std::string name(components.empty() ? "" : components.back());
  if (name.empty() || name == "." || name == "..") return fail(PlacingFault::kNoOwnName, source);
  return placeEntry(AT_FDCWD, source, source, folder_.get(), folderPath_, name, true);
}

// Sources are the installer's own: the one named is read as named, links and all, but a link in a
// folder being placed could lead anywhere, and is refused like anything but files and folders.
bool FolderPlacing::placeEntry(int sourceFolder, const std::string& sourceName,
                               const std::string& sourcePath, int folder,
                               const std::string& folderPath, const std::string& name, bool write) {
  const bool named = sourceFolder == AT_FDCWD;
  const CheckedKey key{named, sourcePath};
  const auto kept = write ? checked_.find(key) : checked_.end();
  Descriptor source;
  std::optional<std::vector<FolderEntry>> entries;
  if (kept != checked_.end()) {
    source = std::move(kept->second.descriptor);
    entries = std::move(kept->second.entries);
    checked_.erase(kept);
  } else {
    struct stat info {};
    if (::fstatat(sourceFolder, sourceName.c_str(), &info, named ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
      return fail(PlacingFault::kUnreadable, sourcePath, errno);
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      return fail(PlacingFault::kNeitherFileNorFolder, sourcePath);
    }
    // Without blocking, should a FIFO take the name after the look. A source named on the command
    // line is the installer's own and is read as named; below it no link is followed.
    source = Descriptor(::openat(sourceFolder, sourceName.c_str(),
                                 O_RDONLY | O_NONBLOCK | O_CLOEXEC | (named ? 0 : O_NOFOLLOW)));
    struct stat reopened {};
    if (!source.valid() || ::fstat(source.get(), &reopened) != 0) {
      return fail(PlacingFault::kUnreadable, sourcePath, errno);
    }
    if (reopened.st_dev != info.st_dev || reopened.st_ino != info.st_ino) {
      return fail(PlacingFault::kChanged, sourcePath);
    }
  }
  struct stat opened {};
  if (::fstat(source.get(), &opened) != 0)
    return fail(PlacingFault::kUnreadable, sourcePath, errno);
  const std::string path = childPath(folderPath, name);
  if (S_ISREG(opened.st_mode)) {
    if (write) return placeFile(source.get(), opened, folder, path, name);
    if (named || hold_ == SourceHold::kWhole) checked_[key] = {std::move(source), std::nullopt};
    return true;
  }

  Descriptor into;
  if (write) {
    bool made = false;
    into = folderBelow(folder, path, name, made);
    if (!into.valid()) return false;
    calls_.placed(path);
  }
  // As checked: listing again means opening the folder again, which the writer may not be allowed.
  if (!entries) entries = folderEntries(source.get(), HiddenEntries::kKept);
  if (!entries) return fail(PlacingFault::kUnreadable, sourcePath, errno);
  for (const FolderEntry& entry : *entries) {
    if (!placeEntry(source.get(), entry.name, childPath(sourcePath, entry.name), into.get(), path,
                    entry.name, write)) {
      return false;
    }
  }
  if (!write && (named || hold_ == SourceHold::kWhole))
    checked_[key] = {std::move(source), std::move(entries)};
  return true;
}

std::optional<uid_t> FolderPlacing::folderOwner() const {
  struct stat info {};
  if (::fstat(folder_.get(), &info) != 0) return std::nullopt;
  return info.st_uid;
}

// Written under a temporary name in the same folder and renamed over the name only once all of it
// is on the disk: the name holds the old file or the whole new one, whatever fails or stops.
bool FolderPlacing::placeFile(int source, const struct stat& info, int folder,
                              const std::string& path, const std::string& name) {
  struct stat there {};
  if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(there.st_mode)) return fail(PlacingFault::kSymbolicLink, path);
    if (!S_ISREG(there.st_mode)) return fail(PlacingFault::kNotAFile, path);
  } else if (errno != ENOENT) {
    return fail(PlacingFault::kUnreadable, path, errno);
  }
  removeLeftOversOnce(folder);
  std::string temporary;
  Descriptor out;
  for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
    temporary = temporaryName(kTemporaryPrefix, kTemporaryDigits);
    out = Descriptor(::openat(folder, temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid() && errno != EEXIST) break;
  }
  if (!out.valid()) return fail(PlacingFault::kUnwritable, path, errno);
  const auto abandon = [&](PlacingFault fault, int error = 0) {
    out = Descriptor();
    ::unlinkat(folder, temporary.c_str(), 0);
    return fail(fault, path, error);
  };
  std::vector<char> buffer(1 << 16);
  for (;;) {
    if (calls_.interrupted()) return abandon(PlacingFault::kInterrupted);
    const ssize_t got = ::read(source, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return abandon(PlacingFault::kSourceUnreadable, errno);
    if (got == 0) break;
    if (!writeAll(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      return abandon(PlacingFault::kUnwritable, errno);
    }
  }
  const mode_t mode = (info.st_mode & 0111) != 0 ? kPlacedProgramMode : kPlacedFileMode;
  if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0 || !out.close()) {
    return abandon(PlacingFault::kUnwritable, errno);
  }
  // A signal during the flush, which may take long for a large file, still leaves the old file.
  if (calls_.interrupted()) return abandon(PlacingFault::kInterrupted);
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    return abandon(PlacingFault::kUnwritable, errno);
  }
  ::fsync(folder);
  calls_.placed(path);
  return true;
}

// A placing killed (SIGKILL, a power cut) leaves its temporary behind; the next one into the folder
// removes those of the writing user's, as the hand-off does its links.
void FolderPlacing::removeLeftOversOnce(int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0 || !cleaned_.emplace(st.st_dev, st.st_ino).second) return;
  // The writing user's: the person's own, where place writes as them.
  removeLeftOvers(folder, kTemporaryPrefix, kTemporaryDigits, S_IFREG, ::geteuid());
}

Descriptor FolderPlacing::folderBelow(int folder, const std::string& path, const std::string& name,
                                      bool& made) {
  struct stat there {};
  if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      fail(PlacingFault::kUnreadable, path, errno);
      return Descriptor();
    }
    made = ::mkdirat(folder, name.c_str(), kPlacedFolderMode) == 0;
    if (!made && errno != EEXIST) {
      fail(PlacingFault::kNotMade, path, errno);
      return Descriptor();
    }
  } else if (S_ISLNK(there.st_mode)) {
    fail(PlacingFault::kSymbolicLink, path);
    return Descriptor();
  }
  // Never through a link: one may have taken the name since the look, and mkdirat then finds the
  // name taken.
  Descriptor below(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!below.valid()) {
    const int error = errno;
    // Under O_DIRECTORY a link gives ENOTDIR, as a file does: what stands there says which.
    const bool link =
        ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(there.st_mode);
    fail(link || error == ELOOP ? PlacingFault::kSymbolicLink
         : error == ENOTDIR     ? PlacingFault::kNotAFolder
                                : PlacingFault::kUnopenable,
         path, error);
    return Descriptor();
  }
  // The umask has no say in what the installation's folders let others do.
  if ((made && ::fchmod(below.get(), kPlacedFolderMode) != 0) ||
      ::fstat(below.get(), &there) != 0) {
    fail(PlacingFault::kNotMade, path, errno);
    return Descriptor();
  }
  if (const std::optional<HandOffDistrust> fault =
          calls_.folderFault(there.st_uid, there.st_mode)) {
    fail(PlacingFault::kFolderRefused, path);
    failure_.refusal = *fault;
    failure_.owner = there.st_uid;
    return Descriptor();
  }
  return below;
}

}  // namespace platform
