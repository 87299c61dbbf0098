/*
 * Turns a folder into a sorted list of its entries. A path is first opened with O_PATH, and
 * folderEntries then opens "." below that descriptor to get one that readdir can use, so both ways
 * in share the same reading, filtering and sorting. The caller's descriptor stays open, and a
 * listing that breaks off midway is dropped whole rather than returned short.
 */
#include "platform/linux/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/linux/descriptor.h"

namespace platform {
namespace {

struct FolderCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool isHiddenName(std::string_view name) { return name.starts_with('.'); }

std::optional<std::vector<FolderEntry>> folderEntries(int folder, HiddenEntries hidden) {
  // "." is the folder already held: no link can come between, and the listing reads that folder.
  Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable.valid()) return std::nullopt;
  // fdopendir takes the descriptor over only when it succeeds, so on failure readable still closes
  // it.
  const std::unique_ptr<DIR, FolderCloser> dir(::fdopendir(readable.get()));
  if (!dir) return std::nullopt;
  // The listing closes it now.
  readable.release();
  std::vector<FolderEntry> entries;
  // readdir returns null at the end and on an error alike, and only errno tells them apart; it is
  // cleared before each call because the work in between may set it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && (hidden == HiddenEntries::kKept || !isHiddenName(name)))
      entries.push_back({std::string(name), entry->d_type});
    errno = 0;
  }
  if (errno != 0) return std::nullopt;
  // std::string compares its characters as unsigned bytes.
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::optional<std::vector<FolderEntry>> folderEntriesAt(const std::string& path,
                                                        HiddenEntries hidden) {
  const Descriptor folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return std::nullopt;
  return folderEntries(folder.get(), hidden);
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace platform
