// What the rest of the installation needs to read the hand-off link safely: the link lies in a
// folder other users can write, so every step from the volume down is checked before its target is
// used.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundle_reader.h"

namespace platform {

// Where a hand-off link lies.
struct HandOffPlace {
  std::string volumeFolder;  // the volume's own folder, "/" for the root volume
  std::vector<std::string>
      folders;  // the folders from the volume down to the link, outermost first
  std::string linkName;
  std::string linkPath;  // the same place as one path, as the pane forms it
};

// Why a hand-off link is not trusted, in the order the checks are made.
enum class HandOffDistrust {
  kVolumeNotFolder,
  kFolderNotReal,    // a folder on the way is missing, a symbolic link or no folder
  kFolderOwner,      // the folder holding the link belongs to someone else
  kFolderWritable,   // others may write the folder holding the link, and it is not sticky
  kNoLink,           // nothing at the link path
  kNotSymbolicLink,  // something else at the link path
  kLinkOwner,        // the link belongs to someone else
  kTargetNotAbsolute,
  kTargetNotFolder,     // missing, no folder, or not to be opened
  kNoInstallation,      // no bundle in the folder is the target application
  kUnsupportedVersion,  // the target application is there, but in no supported version
};

struct HandOffLinkReading {
  std::optional<HandOffDistrust> distrust;  // what the file system showed first; none when all held
  std::string faultyFolder;           // for the folder faults: the folder's path below the volume
  std::optional<std::string> target;  // the link's target, once the link itself was trusted
  // The bundles read in the target folder, in byte order of their names, up to and including the
  // first one accepted.
  std::vector<BundleFacts> bundles;
};

// What the reader asks on its way down; the rules are platform-free, so the caller gives them. The
// running user is the one the reader runs as.
struct HandOffRules {
  // Whether an entry of owner is the running user's own or root's.
  std::function<bool(std::uint32_t owner, std::uint32_t runningUser)> trustsOwner;
  // Why a folder on the way, of owner and mode inside a folder of ownerAbove, does not keep others
  // from replacing what is in it (kFolderOwner or kFolderWritable); none when it does.
  std::function<std::optional<HandOffDistrust>(std::uint32_t owner, std::uint32_t mode,
                                               std::uint32_t runningUser, std::uint32_t ownerAbove)>
      folderFault;
  // Whether a bundle in the link's target folder is the installation.
  std::function<bool(const BundleFacts&)> isInstallation;
};

class HandOffLinkReader {
 public:
  virtual ~HandOffLinkReader() = default;
  // Reads the link at place by rules, and the bundles in its target folder until one is the
  // installation. Writes nothing.
  virtual HandOffLinkReading read(const HandOffPlace& place, const HandOffRules& rules) const = 0;
};

}  // namespace platform
