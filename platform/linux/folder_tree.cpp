/*
 * Makes, writes and removes entries relative to a folder held open, going down one component at a
 * time so that a link standing in for a subfolder is not entered. Removal works from a listing
 * taken before anything is unlinked. A TemporaryFolder keeps both itself and its parent open:
 * remove empties it through the first and takes its name away through the second.
 */
#include "platform/linux/folder_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/linux/absolute_path.h"
#include "platform/linux/folder_listing.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/random_name.h"
#include "platform/path.h"

namespace platform {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

Descriptor openFolderBelow(int at, const std::string& name) {
  return Descriptor(::openat(at, name.c_str(), kFolderFlags));
}

// Each folder is opened before the next is made in it. A name already taken passes as EEXIST, and
// the open then decides: a file or a link there gives an invalid descriptor. With no components
// the result is a new descriptor of at itself. Folders made before a failure stay.
Descriptor makeFoldersBelow(int at, std::string_view relative, mode_t mode) {
  Descriptor folder(::openat(at, ".", kFolderFlags));
  for (const std::string_view component : pathComponents(relative)) {
    if (!folder.valid()) break;
    const std::string name(component);
    if (::mkdirat(folder.get(), name.c_str(), mode) != 0 && errno != EEXIST) return Descriptor();
    folder = openFolderBelow(folder.get(), name);
  }
  return folder;
}

bool writeFileBelow(int at, std::string_view relative, std::string_view bytes) {
  // For "a/b/c.txt" the last slash is at 3: "a/b" is made as folders and "c.txt" is the file.
  // Without a slash the file goes straight into at.
  const std::size_t slash = relative.rfind('/');
  const Descriptor folder = makeFoldersBelow(
      at, slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash), 0777);
  if (!folder.valid()) return false;
  const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  const Descriptor file(::openat(folder.get(), name.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  return file.valid() && writeAll(file.get(), bytes);
}

// Returns 0 or the first error met, but goes on past a failure so that as much as possible is
// removed. Subfolders are emptied first, since AT_REMOVEDIR takes only empty ones.
int removeContents(int at) {
  const std::optional<std::vector<FolderEntry>> entries = folderEntries(at, HiddenEntries::kKept);
  if (!entries) return errno;
  int failure = 0;
  for (const FolderEntry& entry : *entries) {
    const std::string& name = entry.name;
    struct stat st {};
    // An entry that cannot be looked at, such as one gone since the listing, is passed over and
    // not counted as a failure.
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    int error = 0;
    if (S_ISDIR(st.st_mode)) {
      const Descriptor folder = openFolderBelow(at, name);
      error = folder.valid() ? removeContents(folder.get()) : errno;
      if (error == 0 && ::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0) error = errno;
    } else if (::unlinkat(at, name.c_str(), 0) != 0) {
      error = errno;
    }
    if (failure == 0) failure = error;
  }
  return failure;
}

// An entry goes only if its name, its type and its owner all match; a folder that cannot be listed
// counts as empty.
void removeLeftOvers(int folder, std::string_view prefix, std::size_t digits, mode_t kind,
                     uid_t user) {
  for (const FolderEntry& entry :
       folderEntries(folder, HiddenEntries::kKept).value_or(std::vector<FolderEntry>{})) {
    if (!isTemporaryName(entry.name, prefix, digits)) continue;
    struct stat st {};
    if (::fstatat(folder, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (st.st_mode & S_IFMT) == kind && st.st_uid == user) {
      ::unlinkat(folder, entry.name.c_str(), 0);
    }
  }
}

TemporaryFolder::TemporaryFolder() = default;
TemporaryFolder::~TemporaryFolder() = default;

std::unique_ptr<TemporaryFolder> TemporaryFolder::make(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  const std::optional<std::string> canonical = canonicalPath(tmp && *tmp ? tmp : "/tmp");
  if (!canonical) return nullptr;
  std::unique_ptr<TemporaryFolder> made(new TemporaryFolder);
  made->temporary_ = openFolderWithoutLinks(*canonical);
  if (!made->temporary_) return nullptr;
  const int temporary = made->temporary_->descriptor();
  // Only a taken name is worth another try: attempts 0 to 8 give nine names, and any other error
  // ends it at once.
  for (int attempt = 0;; ++attempt) {
    made->name_ = prefix + randomHexDigits(6);
    if (::mkdirat(temporary, made->name_.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 8) return nullptr;
  }
  Descriptor folder = openFolderBelow(temporary, made->name_);
  if (!folder.valid()) return nullptr;
  made->folder_ = std::make_unique<PosixFolder>(std::move(folder));
  // The umask can trim the mode given to mkdirat: 0277 would leave 0500, which is refused here.
  if (made->folder_->owner() != ::geteuid() || made->folder_->mode() != 0700) return nullptr;
  made->path_ = childPath(*canonical, made->name_);
  return made;
}

int TemporaryFolder::descriptor() const { return folder_->descriptor(); }

int TemporaryFolder::remove() {
  if (const int failure = removeContents(folder_->descriptor()); failure != 0) return failure;
  struct stat st {};
  const int temporary = temporary_->descriptor();
  // The name may stand for another folder by now, so it is unlinked only while device and inode
  // match the folder held open.
  if (::fstatat(temporary, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
      FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                     static_cast<std::uint64_t>(st.st_ino)} != folder_->identity()) {
    return ENOENT;
  }
  return ::unlinkat(temporary, name_.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace platform
