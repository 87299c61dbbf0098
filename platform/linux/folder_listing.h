// What an open folder holds, read through its descriptor: the one listing every part of the
// platform layer uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FolderEntry {
  std::string name;
  unsigned char type;  // the dirent type: DT_DIR, DT_LNK, ..., DT_UNKNOWN where it is not said
};

// Hidden entries (names that start with a dot) are nothing a user put there to be seen: a listing
// of what a person installed or may choose leaves them out; one that removes or copies a folder's
// contents keeps them. Every caller says which it means.
enum class HiddenEntries { kKept, kLeftOut };

bool isHiddenName(std::string_view name);

// The entries of the open folder but . and .., in byte order of their names (so never in the
// locale's); none when it cannot be read. folder may be opened for search only: the listing is
// opened anew from it, so it needs read access all the same.
std::optional<std::vector<FolderEntry>> folderEntries(int folder, HiddenEntries hidden);

// The entries of the folder at path, reached as a user's own browsing reaches it (links on the way
// followed); none when it is no folder or cannot be read.
std::optional<std::vector<FolderEntry>> folderEntriesAt(const std::string& path,
                                                        HiddenEntries hidden);

// Whether a folder is at path, links on the way and at its end followed as a user's own browsing
// follows them.
bool isFolder(const std::string& path);

}  // namespace platform
