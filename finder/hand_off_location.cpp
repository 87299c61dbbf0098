/*
 * Forms the hand-off's paths from a volume prefix, and judges the owners, modes and link counts of
 * the entries involved. The path functions build on one another and on the same folder name
 * constants, so the joined path and its separate components agree. The fault functions touch no
 * file system: callers pass in the attributes, and get back the first rule broken or nullopt.
 * Ownership is tested first throughout, so an entry that breaks two rules is reported for its
 * owner.
 */
#include "finder/hand_off_location.h"

#include "platform/text.h"

namespace finder {

// "/" becomes "", so appending "/private" gives "/private" rather than "//private"; "/Volumes/X"
// is kept as it is.
std::string volumePrefix(const std::optional<std::string>& targetVolumePath) {
  if (!targetVolumePath || platform::characterCount(*targetVolumePath) <= 1) return "";
  return *targetVolumePath;
}

std::string privateFolderPath(std::string_view volumePrefix) {
  return std::string(volumePrefix) + "/" + std::string(kPrivateFolderName);
}

// The empty prefix must turn back into "/" here, since an empty path names no folder.
std::string volumeFolderPath(std::string_view volumePrefix) {
  return volumePrefix.empty() ? "/" : std::string(volumePrefix);
}

// An absent person matches no owner, because an empty optional never equals a number.
bool trustsOwner(std::uint32_t owner, const HandOffUsers& users) {
  return owner == 0 || owner == users.running || owner == users.person;
}

namespace {

// Whether others than the owner may add, remove and rename entries of a folder of mode at will.
bool othersMayRename(std::uint32_t mode) {
  // Mode 0775 has the group write bit and no sticky bit, so it counts as open to others; 01777 is
  // writable by all but sticky, so it does not, and neither does 0755.
  constexpr std::uint32_t kWritableByOthers = 0022;
  constexpr std::uint32_t kSticky = 01000;
  return (mode & kWritableByOthers) != 0 && (mode & kSticky) == 0;
}

}  // namespace

std::optional<platform::HandOffDistrust> handOffFolderFault(std::uint32_t owner, std::uint32_t mode,
                                                            const HandOffUsers& users,
                                                            std::uint32_t ownerAbove) {
  // Being owned by the owner of the folder above excuses only the owner test; the mode is still
  // judged below.
  if (!trustsOwner(owner, users) && owner != ownerAbove) {
    return platform::HandOffDistrust::kFolderOwner;
  }
  if (othersMayRename(mode)) return platform::HandOffDistrust::kFolderWritable;
  return std::nullopt;
}

std::optional<platform::HandOffDistrust> handOffLinkFault(std::uint32_t owner,
                                                          std::uint64_t hardLinks,
                                                          const HandOffUsers& users) {
  if (!trustsOwner(owner, users)) return platform::HandOffDistrust::kLinkOwner;
  if (hardLinks > 1) return platform::HandOffDistrust::kLinkHardLinked;
  return std::nullopt;
}

std::optional<platform::HandOffDistrust> handOffPathFolderFault(std::uint32_t owner,
                                                                std::uint32_t mode,
                                                                const HandOffUsers& users) {
  if (!trustsOwner(owner, users)) return platform::HandOffDistrust::kPathFolderOwner;
  if (othersMayRename(mode)) return platform::HandOffDistrust::kPathFolderWritable;
  return std::nullopt;
}

std::optional<platform::HandOffDistrust> handOffPathLinkFault(std::uint32_t owner,
                                                              std::uint64_t hardLinks,
                                                              std::uint32_t folderOwner,
                                                              std::uint32_t runningUser) {
  // The bare user id converts to a HandOffUsers without a person, which keeps the person's links
  // out unless that person also owns the folder.
  if (!trustsOwner(owner, runningUser) && owner != folderOwner) {
    return platform::HandOffDistrust::kPathLinkOwner;
  }
  if (hardLinks > 1) return platform::HandOffDistrust::kPathLinkHardLinked;
  return std::nullopt;
}

std::optional<platform::HandOffDistrust> handOffBundleFault(std::uint32_t owner, std::uint32_t mode,
                                                            const HandOffUsers& users) {
  constexpr std::uint32_t kTypeBits = 0170000, kFolder = 0040000, kLink = 0120000;
  if (!trustsOwner(owner, users)) return platform::HandOffDistrust::kBundleOwner;
  const std::uint32_t type = mode & kTypeBits;
  // A link's own mode says nothing: what it leads to is judged as well.
  if (type == kLink) return std::nullopt;
  // The sticky bit guards entries of a folder, not a file's content, so it excuses folders only: a
  // folder of 01777 passes, while a file of 0664 fails.
  const bool writable = type == kFolder ? othersMayRename(mode) : (mode & 0022) != 0;
  if (writable) return platform::HandOffDistrust::kBundleWritable;
  return std::nullopt;
}

// Has no leading slash, so it stays relative to the volume's folder; handOffLinkPath adds the
// slash.
std::string handOffLinkBelowVolume(std::string_view className) {
  return std::string(kPrivateFolderName) + "/" + std::string(kTemporaryFolderName) + "/" +
         std::string(className);
}

std::string handOffLinkPath(std::string_view volumePrefix, std::string_view className) {
  return std::string(volumePrefix) + "/" + handOffLinkBelowVolume(className);
}

// For the prefix "/Volumes/X" and the class name "C" this gives "/Volumes/X", then "private" and
// "tmp", then "C", and last the joined "/Volumes/X/private/tmp/C".
platform::HandOffPlace handOffPlace(std::string_view volumePrefix, std::string_view className) {
  return {volumeFolderPath(volumePrefix),
          {std::string(kPrivateFolderName), std::string(kTemporaryFolderName)},
          std::string(className),
          handOffLinkPath(volumePrefix, className)};
}

}  // namespace finder
