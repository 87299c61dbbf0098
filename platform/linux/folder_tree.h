// A tree of folders and files made and emptied below a folder held open, through descriptors only:
// nothing is reached through a symbolic link, so whoever may rename entries on the way cannot send
// a write or a removal elsewhere.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/linux/descriptor.h"

namespace platform {

// The folder called name directly in the folder at, opened for search only; none for a link or
// anything but a folder.
Descriptor openFolderBelow(int at, const std::string& name);

// The folder at relative below the folder at, each missing component made with mode (less the
// umask); none when a component is a link, no folder, or cannot be made.
Descriptor makeFoldersBelow(int at, std::string_view relative, mode_t mode);

// A new file at relative below the folder at, its folders made as makeFoldersBelow makes them with
// mode 0777, holding bytes; false when it cannot be written whole or a link stands on the way.
bool writeFileBelow(int at, std::string_view relative, std::string_view bytes);

// Empties the folder at, entry by entry: a link is removed, never followed. The error of the first
// entry that stays, or 0.
int removeContents(int at);

}  // namespace platform
