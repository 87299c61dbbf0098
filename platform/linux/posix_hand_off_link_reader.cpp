#include "platform/linux/posix_hand_off_link_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <memory>
#include <utility>

#include "platform/linux/descriptor.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/folder_listing.h"
#include "platform/path.h"

namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A folder passed through needs only to be searchable, as private/tmp of mode 1733 is to others.
constexpr int kPassedFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The names of the real subfolders of the open folder, hidden ones left out as the bundle reader
// leaves them out, in byte order. Symbolic links are not subfolders here.
std::vector<std::string> subfolderNames(int folder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry :
       folderEntries(folder, HiddenEntries::kLeftOut).value_or(std::vector<FolderEntry>{})) {
    if (entry.type == DT_DIR || entry.type == DT_UNKNOWN) names.push_back(entry.name);
  }
  return names;
}

// What the open link says, or none when it cannot be read or says nothing.
std::optional<std::string> linkTarget(int link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(link, "", target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// The components of path as names to walk, in order.
std::deque<std::string> components(const std::string& path) {
  const std::vector<std::string_view> names = pathComponents(path);
  return {names.begin(), names.end()};
}

// A folder reached on the way, with what was checked of it and its path as walked.
struct Reached {
  Descriptor folder;
  uid_t owner;
  std::string path;
};

// Notes the fault and the entry it lies in; false, so that the walk stops.
bool refuseEntry(HandOffLinkReading& reading, HandOffDistrust distrust, const std::string& where,
                 std::optional<uid_t> owner = std::nullopt) {
  reading.distrust = distrust;
  reading.faultyEntry = where;
  reading.faultyOwner = owner;
  return false;
}

// Takes folder, reached at path, as the next folder of the way, when it is a folder the rules
// trust.
bool reachFolder(std::vector<Reached>& way, Descriptor folder, const std::string& path,
                 const HandOffRules& rules, HandOffLinkReading& reading) {
  struct stat info {};
  if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return refuseEntry(reading, HandOffDistrust::kTargetNotFolder, path);
  }
  if (const std::optional<HandOffDistrust> fault =
          rules.pathFolderFault(info.st_uid, info.st_mode)) {
    return refuseEntry(reading, *fault, path, info.st_uid);
  }
  way.push_back({std::move(folder), info.st_uid, path});
  return true;
}

// What the link open as link, met at path in a folder of folderOwner as the linksFollowed-th link
// of the way, leads to; none when the rules do not let the walk follow it.
std::optional<std::string> followedLink(int link, const struct stat& info, const std::string& path,
                                        uid_t folderOwner, int linksFollowed,
                                        const HandOffRules& rules, HandOffLinkReading& reading) {
  if (const std::optional<HandOffDistrust> fault =
          rules.pathLinkFault(info.st_uid, info.st_nlink, folderOwner)) {
    refuseEntry(reading, *fault, path, info.st_uid);
    return std::nullopt;
  }
  std::optional<std::string> leadsTo = linkTarget(link);
  if (!leadsTo) {
    refuseEntry(reading, HandOffDistrust::kTargetNotFolder, path);
    return std::nullopt;
  }
  if (linksFollowed > kMostLinksOnTheWay) {
    refuseEntry(reading, HandOffDistrust::kPathTooManyLinks, path);
    return std::nullopt;
  }
  return leadsTo;
}

// Goes from the root to target one entry at a time through descriptors, as the kernel would, but
// asking rules of every folder and link on the way first: nothing that someone else can change
// decides where the way leads. A link's target is walked the same way, from the root or from the
// link's folder; ".." goes back to the folder the way came from. On a fault, reading says which
// and where, and the descriptor is invalid.
Descriptor walkToTarget(const std::string& target, const HandOffRules& rules,
                        HandOffLinkReading& reading, std::string& walkedPath) {
  std::vector<Reached> way;
  if (!reachFolder(way, Descriptor(::open("/", kPassedFolderFlags)), "/", rules, reading)) {
    return Descriptor();
  }

  std::deque<std::string> ahead = components(target);
  int linksFollowed = 0;
  while (!ahead.empty()) {
    const std::string name = std::move(ahead.front());
    ahead.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      if (way.size() > 1) way.pop_back();
      continue;
    }
    const std::string path = childPath(way.back().path, name);
    Descriptor next(
        ::openat(way.back().folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!next.valid() || ::fstat(next.get(), &info) != 0) {
      refuseEntry(reading, HandOffDistrust::kTargetNotFolder, path);
      return Descriptor();
    }
    if (!S_ISLNK(info.st_mode)) {
      if (!reachFolder(way, std::move(next), path, rules, reading)) return Descriptor();
      continue;
    }
    const std::optional<std::string> leadsTo =
        followedLink(next.get(), info, path, way.back().owner, ++linksFollowed, rules, reading);
    if (!leadsTo) return Descriptor();
    if (leadsTo->front() == '/') way.resize(1);
    const std::deque<std::string> inserted = components(*leadsTo);
    ahead.insert(ahead.begin(), inserted.begin(), inserted.end());
  }
  walkedPath = way.back().path;
  return std::move(way.back().folder);
}

// The folder that holds the link, reached from the volume's folder through place's folders, and
// the first fault on the way there with the folder it lies in (as walked from the volume); the
// folder is invalid when the way broke off before it.
struct WayToLink {
  Descriptor folder;
  std::optional<HandOffDistrust> fault;
  std::string faultyFolder;
  std::optional<uid_t> faultyOwner;
};

WayToLink walkToLinkFolder(const HandOffPlace& place, const HandOffRules& rules) {
  WayToLink way;
  // The volume's own path may pass through links: it is where the caller says the volume is.
  Descriptor folder(::open(place.volumeFolder.c_str(), kPassedFolderFlags));
  struct stat above {};
  if (!folder.valid() || ::fstat(folder.get(), &above) != 0) {
    way.fault = HandOffDistrust::kVolumeNotFolder;
    return way;
  }
  // Whoever may rename entries of a folder on the way could move the rest of the way, link and
  // all, somewhere else: each folder is held to the rule for the folder of the link. The first
  // fault decides; the way goes on only so that where the link points can be shown.
  std::string walked;
  const auto note = [&](HandOffDistrust fault, std::optional<uid_t> owner = std::nullopt) {
    if (way.fault) return;
    way.fault = fault;
    way.faultyFolder = walked;
    way.faultyOwner = owner;
  };
  for (const std::string& name : place.folders) {
    walked += (walked.empty() ? "" : "/") + name;
    Descriptor next(::openat(folder.get(), name.c_str(), kPassedFolderFlags | O_NOFOLLOW));
    struct stat info {};
    if (!next.valid()) {
      // Missing is no sign of anyone's doing: a volume no hand-off has been made on yet.
      note(errno == ENOENT ? HandOffDistrust::kFolderMissing : HandOffDistrust::kFolderNotReal);
      return way;
    }
    if (::fstat(next.get(), &info) != 0) {
      note(HandOffDistrust::kFolderNotReal);
      return way;
    }
    if (const std::optional<HandOffDistrust> fault =
            rules.folderFault(info.st_uid, info.st_mode, above.st_uid)) {
      note(*fault, info.st_uid);
    }
    folder = std::move(next);
    above = info;
  }
  way.folder = std::move(folder);
  return way;
}

// Whether the entries of the open bundle at bundlePath that its facts were read from (the bundle's
// folder, Contents and the Info.plist read) pass the rules, each as itself and, where it is a
// link, as what it leads to; where one does not, reading says which.
bool bundleEntriesPass(int bundle, const std::string& bundlePath, const HandOffRules& rules,
                       HandOffLinkReading& reading) {
  const auto passes = [&](const char* name, const struct stat& info) {
    const std::optional<HandOffDistrust> fault = rules.bundleFault(info.st_uid, info.st_mode);
    return !fault || refuseEntry(reading, *fault, *name ? childPath(bundlePath, name) : bundlePath,
                                 info.st_uid);
  };
  struct stat info {};
  if (::fstat(bundle, &info) != 0 || !passes("", info)) return false;
  bool sawInfoPlist = false;
  for (const char* name : {"Contents", "Contents/Info.plist", "Info.plist"}) {
    const bool infoPlist = std::string_view(name).ends_with("Info.plist");
    // The flat Info.plist is read only where Contents holds none.
    if (infoPlist && sawInfoPlist) continue;
    if (::fstatat(bundle, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    sawInfoPlist = sawInfoPlist || infoPlist;
    if (!passes(name, info)) return false;
    if (S_ISLNK(info.st_mode) && ::fstatat(bundle, name, &info, 0) == 0 && !passes(name, info)) {
      return false;
    }
  }
  return true;
}

// The bundles of the target folder open as installation, at folderPath, in byte order of their
// names, up to the first that the rules take for an installation, which must be made of entries
// the rules trust.
std::vector<BundleFacts> bundlesUpToInstallation(const BundleReader& reader, int installation,
                                                 const std::string& folderPath,
                                                 const HandOffRules& rules,
                                                 HandOffLinkReading& reading) {
  std::vector<BundleFacts> bundles;
  for (const std::string& name : subfolderNames(installation)) {
    const Descriptor bundle(::openat(installation, name.c_str(), kPassedFolderFlags | O_NOFOLLOW));
    if (!bundle.valid()) continue;
    std::optional<BundleFacts> facts =
        reader.bundleWithPath("/proc/self/fd/" + std::to_string(bundle.get()));
    if (!facts) continue;
    facts->bundlePath = childPath(folderPath, name);
    bundles.push_back(std::move(*facts));
    if (rules.isInstallation(bundles.back())) {
      bundleEntriesPass(bundle.get(), bundles.back().bundlePath, rules, reading);
      break;
    }
  }
  return bundles;
}

}  // namespace

HandOffLinkReading PosixHandOffLinkReader::read(const HandOffPlace& place,
                                                const HandOffRules& rules) const {
  Descriptor unused;
  return read(place, rules, unused);
}

HandOffLinkReading PosixHandOffLinkReader::read(const HandOffPlace& place,
                                                const HandOffRules& rules,
                                                Descriptor& targetFolder) const {
  HandOffLinkReading reading;
  const auto refuse = [&reading](HandOffDistrust distrust) {
    reading.distrust = distrust;
    return reading;
  };
  const WayToLink way = walkToLinkFolder(place, rules);
  reading.faultyFolder = way.faultyFolder;
  reading.faultyOwner = way.faultyOwner;
  const auto stop = [&](HandOffDistrust distrust) { return refuse(way.fault.value_or(distrust)); };
  if (!way.folder.valid()) return refuse(*way.fault);

  // The link opened as itself, so that its owner and its target are read from one and the same
  // link even if another takes its name.
  Descriptor link(
      ::openat(way.folder.get(), place.linkName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!link.valid()) return stop(HandOffDistrust::kNoLink);
  struct stat entry {};
  if (::fstat(link.get(), &entry) != 0) {
    return stop(HandOffDistrust::kNoLink);
  }
  if (!S_ISLNK(entry.st_mode)) return stop(HandOffDistrust::kNotSymbolicLink);
  std::optional<std::string> target = linkTarget(link.get());
  reading.shownTarget = target;
  if (way.fault) return refuse(*way.fault);
  if (const std::optional<HandOffDistrust> fault = rules.linkFault(entry.st_uid, entry.st_nlink)) {
    reading.faultyOwner = entry.st_uid;
    return refuse(*fault);
  }
  if (!target) return refuse(HandOffDistrust::kTargetNotFolder);
  reading.target = *target;
  if (target->front() != '/') return refuse(HandOffDistrust::kTargetNotAbsolute);

  std::string folderPath;
  const Descriptor found = walkToTarget(*target, rules, reading, folderPath);
  if (reading.distrust) return reading;
  // Opened for listing through the descriptor that was checked, not by its name again.
  Descriptor installation(::openat(found.get(), ".", kFolderFlags));
  if (!installation.valid()) return refuse(HandOffDistrust::kTargetNotFolder);
  reading.bundles =
      bundlesUpToInstallation(bundleReader_, installation.get(), folderPath, rules, reading);
  if (reading.distrust) return reading;
  targetFolder = std::move(installation);
  return reading;
}

}  // namespace platform
