#include "platform/linux/folder_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/linux/folder_listing.h"
#include "platform/path.h"

namespace platform {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

Descriptor openFolderBelow(int at, const std::string& name) {
  return Descriptor(::openat(at, name.c_str(), kFolderFlags));
}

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
  const std::size_t slash = relative.rfind('/');
  const Descriptor folder = makeFoldersBelow(
      at, slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash), 0777);
  if (!folder.valid()) return false;
  const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  const Descriptor file(::openat(folder.get(), name.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  return file.valid() && writeAll(file.get(), bytes);
}

int removeContents(int at) {
  const std::optional<std::vector<FolderEntry>> entries = folderEntries(at);
  if (!entries) return errno;
  int failure = 0;
  for (const FolderEntry& entry : *entries) {
    const std::string& name = entry.name;
    struct stat st {};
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

}  // namespace platform
