// Files and folders put into a folder held open, as an installer running as root must put them into
// a folder that others may have had a hand in: never through a symbolic link below it, a file never
// visible half-written, and folders made with modes of their own whatever the umask. A file is
// written under a temporary name (".installpane-" and 16 hexadecimal digits) beside its own and
// renamed over it; such files of the writing user's that a killed placing left behind are removed
// from each folder a file goes into.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/hand_off_link_reader.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/folder_listing.h"

namespace platform {

inline constexpr mode_t kPlacedFolderMode = 0755;
// A placed file keeps whether it can be run, and nothing else of its source's mode.
inline constexpr mode_t kPlacedFileMode = 0644;
inline constexpr mode_t kPlacedProgramMode = 0755;

// What the placing asks of its caller.
struct PlacingCalls {
  // Why an existing folder of owner and mode is not to be placed into, by the rule of the target's
  // way (kPathFolderOwner or kPathFolderWritable); none when it may be.
  std::function<std::optional<HandOffDistrust>(uid_t owner, mode_t mode)> folderFault;
  // Told the path of each entry once it is in place, and of each folder made on the way.
  std::function<void(const std::string& path)> placed;
  // Whether to stop, asked between the pieces of a copy.
  std::function<bool()> interrupted;
};

// Why a placing stopped, for the caller to put into words.
enum class PlacingFault {
  kNoOwnName,   // the source's path names no entry of its own ("/", "..")
  kUnreadable,  // path cannot be looked at or read: error
  kNeitherFileNorFolder,
  kChanged,           // the source was another file by the time it was opened
  kSymbolicLink,      // a link stands where an entry is to go
  kNotAFile,          // something else than a file stands where a file is to go
  kNotAFolder,        // something else than a folder stands where a folder is to go
  kUnwritable,        // the file cannot be written: error
  kSourceUnreadable,  // the file cannot be written, for its source could not be read: error
  kInterrupted,       // the file was not written, for a signal came
  kNotMade,           // the folder cannot be made: error
  kUnopenable,        // the folder cannot be opened: error
  kFolderRefused,     // the folder is there, and folderFault refuses it: refusal, owner
};
struct PlacingFailure {
  PlacingFault fault = PlacingFault::kUnreadable;
  std::string path;  // the entry at fault
  int error = 0;     // errno, where the fault has one
  // For kFolderRefused: what folderFault said of the folder, and whose folder it is.
  HandOffDistrust refusal = HandOffDistrust::kPathFolderWritable;
  uid_t owner = 0;
};

// Which of the entries check opened stay open for place to read.
enum class SourceHold {
  kNamed,  // the sources named; what lies below a folder is opened again by whoever places it
  // Every entry, for a writer that may not be allowed to open what the checker could (a root-only
  // staging folder, placed by a process that has become the person). Each entry of the sources
  // takes a descriptor until it is placed.
  kWhole,
};

class FolderPlacing {
 public:
  // folder is open for reading, and folderPath is the path it is known by.
  FolderPlacing(Descriptor folder, std::string folderPath, PlacingCalls calls,
                SourceHold hold = SourceHold::kNamed);

  // Goes down to subfolder, a relative path, making each missing folder on the way.
  bool enter(const std::string& subfolder);
  // Whether source, read as it is named, is a regular file or a folder holding only such entries
  // (links among them refused); nothing is written and nothing blocks. The source stays open, a
  // folder with its listing, and so does every entry below it as hold says: so that what is placed
  // is what was checked, and so that it can still be read by a process that has given up the
  // rights it was opened with.
  bool check(const std::string& source);
  // Puts source, a file or a folder with all it holds, under its own name into the folder. A file
  // that is there already is replaced in one step; a folder is merged into.
  bool place(const std::string& source);

  // The owner of the folder placed into now; none when it cannot be told.
  std::optional<uid_t> folderOwner() const;
  const std::string& folderPath() const { return folderPath_; }

  const PlacingFailure& failure() const { return failure_; }

 private:
  bool fail(PlacingFault fault, const std::string& path, int error = 0);
  bool placeEntry(int sourceFolder, const std::string& sourceName, const std::string& sourcePath,
                  int folder, const std::string& folderPath, const std::string& name, bool write);
  bool placeFile(int source, const struct stat& info, int folder, const std::string& path,
                 const std::string& name);
  // The folder name in folder, made with its mode when missing (made then says so), refused when
  // it is a link, no folder, or one that folderFault refuses.
  Descriptor folderBelow(int folder, const std::string& path, const std::string& name, bool& made);
  // Removes the temporaries an earlier placing left in folder, the first time a file goes there.
  void removeLeftOversOnce(int folder);

  Descriptor folder_;
  std::string folderPath_;
  // The entries check opened: a source named, by the name it was checked by, or one below a
  // folder source, by its path through that name.
  using CheckedKey = std::pair<bool, std::string>;  // named, path
  struct CheckedEntry {
    Descriptor descriptor;
    std::optional<std::vector<FolderEntry>> entries;  // a folder's, as check listed them
  };
  std::map<CheckedKey, CheckedEntry> checked_;
  PlacingCalls calls_;
  SourceHold hold_;
  PlacingFailure failure_;
  std::set<std::pair<dev_t, ino_t>> cleaned_;  // the folders removeLeftOversOnce has seen to
};

}  // namespace platform
