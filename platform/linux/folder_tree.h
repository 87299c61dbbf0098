// A tree of folders and files made and emptied below a folder held open, through descriptors only:
// nothing is reached through a symbolic link, so whoever may rename entries on the way cannot send
// a write or a removal elsewhere.
#pragma once

#include <sys/types.h>

#include <memory>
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

// Removes what a write cut short (killed) left in the open folder under a temporary name: the
// entries whose names temporaryName(prefix, digits) could give that are of kind (S_IFLNK,
// S_IFREG) and user's, the user the write was made for, and nothing else. Only through the folder's descriptor, and
// only where the user may list the folder; in a sticky folder no one else may put anything in
// place of an entry of ours.
void removeLeftOvers(int folder, std::string_view prefix, std::size_t digits, mode_t kind,
                     uid_t user);

class PosixFolder;

// A new folder of the running user's, mode 0700, for as long as a run needs it: named prefix and
// random hexadecimal digits, in the temporary folder (TMPDIR, else /tmp), which is taken by its
// canonical path, so that the path shown and handed on leads through no link. Both folders are
// held open, and nothing is written or removed in it through a path, so whoever may rename entries
// of the temporary folder cannot send a write or a removal elsewhere.
class TemporaryFolder {
 public:
  // None when it cannot be made, or what was made is not a folder of the user's with that mode
  // (someone renamed it and put another in its place).
  static std::unique_ptr<TemporaryFolder> make(const std::string& prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  // Search only, as openFolderBelow opens a folder.
  int descriptor() const;

  // Removes it and all it holds: only the folder made goes, whatever its name holds by now. 0, or
  // the error of what stays.
  int remove();

 private:
  TemporaryFolder();
  std::unique_ptr<PosixFolder> temporary_;  // the temporary folder it is in
  std::string name_;                        // its name there
  std::unique_ptr<PosixFolder> folder_;
  std::string path_;
};

}  // namespace platform
