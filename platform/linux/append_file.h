// A file of the running user's own, opened to append lines to, so that no other user can have it
// stand for a file of theirs: no link followed at its name, a FIFO never waited for, and only a
// regular file of the user's with one name (or a character device such as /dev/null) taken.
#pragma once

#include <string>

#include "platform/linux/descriptor.h"

namespace platform {

enum class AppendRefusal {
  kNone,
  kSystemError,       // error says which
  kSymbolicLink,      // a link stands at the name
  kNotRegularFile,    // neither a regular file nor a character device
  kOtherUsers,        // the file belongs to another user
  kSeveralNames,      // the file has more than one name
  kFolderNotPrivate,  // the folder is another user's, or others may write to it
};

struct AppendOpening {
  Descriptor file;  // open with O_APPEND, unless refused
  AppendRefusal refusal = AppendRefusal::kNone;
  int error = 0;  // errno, for kSystemError
};

// name in the open folder (AT_FDCWD: name is a path from the working folder).
AppendOpening openToAppend(int folder, const std::string& name);

// name in the folder at folderPath, which is made with its missing parents (mode 0700) when it is
// not there, and must be the user's own and writable by nobody else.
AppendOpening openInPrivateFolder(const std::string& folderPath, const std::string& name);

}  // namespace platform
