// A file of the running user's own, opened to append lines to, so that no other user can have it
// stand for a file of theirs: no link followed at its name, a FIFO never waited for, and only a
// regular file of the user's with one name (or a character device such as /dev/null) taken.
#pragma once

#include <sys/types.h>

#include <functional>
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
  kLinkOnTheWay,      // a symbolic link stands on the way to the folder: at
  kFolderOnTheWay,    // a folder on the way is not to be trusted: at
};

struct AppendOpening {
  Descriptor file;  // open with O_APPEND, unless refused
  AppendRefusal refusal = AppendRefusal::kNone;
  int error = 0;   // errno, for kSystemError
  std::string at;  // the path of what stands on the way, for kLinkOnTheWay and kFolderOnTheWay
};

// name in the open folder (AT_FDCWD: name is a path from the working folder).
AppendOpening openToAppend(int folder, const std::string& name);

// Whether a folder of owner and mode may stand on the way to a folder of the program's own.
using TrustedOnTheWay = std::function<bool(uid_t owner, mode_t mode)>;

// name in the folder at folderPath, an absolute path, which must be the user's own and writable by
// nobody else. The folder is reached from / one folder at a time through descriptors, never
// through a symbolic link, and each missing folder on the way is made with mode 0700, so that
// nothing another user has a hand in (a link of theirs to a folder of root's, say) can send the
// file elsewhere; each folder that is there already must pass onTheWay.
AppendOpening openInPrivateFolder(const std::string& folderPath, const std::string& name,
                                  const TrustedOnTheWay& onTheWay);

}  // namespace platform
