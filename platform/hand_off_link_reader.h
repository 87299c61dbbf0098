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
  kFolderMissing,    // nothing at all where a folder on the way should be
  kFolderNotReal,    // a folder on the way is a symbolic link or no folder
  kFolderOwner,      // the folder holding the link belongs to someone else
  kFolderWritable,   // others may write the folder holding the link, and it is not sticky
  kNoLink,           // nothing at the link path
  kNotSymbolicLink,  // something else at the link path
  kLinkOwner,        // the link belongs to someone else
  kLinkHardLinked,   // the link has more than one name
  kTargetNotAbsolute,
  kTargetNotFolder,     // missing, no folder, or not to be opened
  kPathFolderOwner,     // a folder on the target's way belongs to someone else
  kPathFolderWritable,  // others may write a folder on the target's way, and it is not sticky
  kPathLinkOwner,       // a link on the target's way that root would not follow in a sticky folder
  kPathLinkHardLinked,  // a link on the target's way has more than one name
  kPathTooManyLinks,    // more links on the target's way than the kernel follows
  kNoInstallation,      // no bundle in the folder is the target application
  kUnsupportedVersion,  // the target application is there, but in no supported version
  kBundleOwner,         // an entry of the installation's bundle belongs to someone else
  kBundleWritable,      // others may write an entry of the installation's bundle
};

// How many symbolic links the way to the target may pass through, as many as the kernel follows.
inline constexpr int kMostLinksOnTheWay = 40;

struct HandOffLinkReading {
  std::optional<HandOffDistrust> distrust;  // what the file system showed first; none when all held
  std::string faultyFolder;  // for the folder faults: the folder's path below the volume
  // For the faults on the target's way: the absolute path of the entry at fault, as walked.
  std::string faultyEntry;
  // The owner of the entry at fault, for the owner faults: whom the person reading should know of.
  std::optional<std::uint32_t> faultyOwner;
  std::optional<std::string> target;  // the link's target, once the link itself was trusted
  // What the link says wherever it could be reached through real folders, trusted or not: where it
  // points, to be shown, never followed.
  std::optional<std::string> shownTarget;
  // The bundles read in the target folder, in byte order of their names, up to and including the
  // first one accepted.
  std::vector<BundleFacts> bundles;
};

// What the reader asks on its way down; the rules are platform-free, so the caller gives them,
// knowing whose entries it trusts.
struct HandOffRules {
  // Why the hand-off link, of owner and with hardLinks names, cannot be trusted (kLinkOwner or
  // kLinkHardLinked); none when it can.
  std::function<std::optional<HandOffDistrust>(std::uint32_t owner, std::uint64_t hardLinks)>
      linkFault;
  // Why a folder on the way, of owner and mode inside a folder of ownerAbove, does not keep others
  // from replacing what is in it (kFolderOwner or kFolderWritable); none when it does.
  std::function<std::optional<HandOffDistrust>(std::uint32_t owner, std::uint32_t mode,
                                               std::uint32_t ownerAbove)>
      folderFault;
  // Why a folder on the way from the root to the link's target, the target included, of owner and
  // mode, lets others change what it leads to (kPathFolderOwner or kPathFolderWritable).
  std::function<std::optional<HandOffDistrust>(std::uint32_t owner, std::uint32_t mode)>
      pathFolderFault;
  // Why a symbolic link on that way, of owner and with hardLinks names, in a folder of folderOwner,
  // is not to be followed (kPathLinkOwner or kPathLinkHardLinked).
  std::function<std::optional<HandOffDistrust>(std::uint32_t owner, std::uint64_t hardLinks,
                                               std::uint32_t folderOwner)>
      pathLinkFault;
  // Whether a bundle in the link's target folder is the installation.
  std::function<bool(const BundleFacts&)> isInstallation;
  // Why an entry of the installation's bundle (its folder, Contents, its Info.plist), of owner and
  // mode, lets others change what the bundle says (kBundleOwner or kBundleWritable).
  std::function<std::optional<HandOffDistrust>(std::uint32_t owner, std::uint32_t mode)>
      bundleFault;
};

class HandOffLinkReader {
 public:
  virtual ~HandOffLinkReader() = default;
  // Reads the link at place by rules, and the bundles in its target folder until one is the
  // installation. Writes nothing.
  virtual HandOffLinkReading read(const HandOffPlace& place, const HandOffRules& rules) const = 0;
};

}  // namespace platform
