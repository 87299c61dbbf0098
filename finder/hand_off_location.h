// Where the hand-off lives on a target volume: the volume prefix and the paths formed from it. The
// pane and every host driver derive them here, so what the host shows is what the pane wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hand_off_link_reader.h"

namespace finder {

// The target volume path as the host gives it, or empty when it is absent or at most one character
// long (the root volume's lone slash), so that every path formed by appending a tail that starts
// with a slash lies on the target volume. Characters are those of valid UTF-8; a stray byte counts
// as one.
std::string volumePrefix(const std::optional<std::string>& targetVolumePath);

// The volume prefix followed by "/private".
std::string privateFolderPath(std::string_view volumePrefix);
// The volume prefix, "/private/tmp/" and the pane's class name.
std::string handOffLinkPath(std::string_view volumePrefix, std::string_view className);
// The same below the volume's folder: "private/tmp/" and the class name.
std::string handOffLinkBelowVolume(std::string_view className);

// The volume's folder as the file system opens it: the prefix, or the root for the empty one.
std::string volumeFolderPath(std::string_view volumePrefix);

// The folders below the volume's folder that hold the link, and the link's name in the second.
inline constexpr std::string_view kPrivateFolderName = "private";
inline constexpr std::string_view kTemporaryFolderName = "tmp";
// Modes of the folders the pane makes: anyone may leave files in private/tmp, but only their
// owner may remove or replace them.
inline constexpr std::uint32_t kPrivateFolderMode = 0755;
inline constexpr std::uint32_t kTemporaryFolderMode = 01777;

// Whose entries a hand-off may be made of: root's, the running user's and, when root is told who
// ran the wizard, that person's. The pane knows only the running user.
struct HandOffUsers {
  // NOLINTNEXTLINE(google-explicit-constructor): the running user alone is the common case.
  constexpr HandOffUsers(std::uint32_t running, std::optional<std::uint32_t> person = {})
      : running(running), person(person) {}
  std::uint32_t running;
  std::optional<std::uint32_t> person;
};

// Whether an entry of owner is one these users may trust: root's, or one of theirs.
bool trustsOwner(std::uint32_t owner, const HandOffUsers& users);

// Why a folder of owner and mode, inside a folder owned by ownerAbove, cannot keep the hand-off of
// users; none when it can. It keeps it when it is owned by root, by one of them
// or by the owner of the folder above (who could rename it away in any case), and is writable by
// group or others only with the sticky bit, so that no one else can replace the link in it. The
// pane hands off, and resolve trusts a hand-off, only through such folders.
std::optional<platform::HandOffDistrust> handOffFolderFault(std::uint32_t owner, std::uint32_t mode,
                                                            const HandOffUsers& users,
                                                            std::uint32_t ownerAbove);
inline bool keepsHandOff(std::uint32_t owner, std::uint32_t mode, const HandOffUsers& users,
                         std::uint32_t ownerAbove) {
  return !handOffFolderFault(owner, mode, users, ownerAbove);
}

// Why the hand-off link, of owner and with hardLinks names, cannot be trusted by users: it must be
// root's or one of theirs, and have no other name, since whoever made
// another name of it (as root can, or anyone where fs.protected_hardlinks is off) chose where it
// lies without being its owner.
std::optional<platform::HandOffDistrust> handOffLinkFault(std::uint32_t owner,
                                                          std::uint64_t hardLinks,
                                                          const HandOffUsers& users);

// Why a folder on the way from the root to the hand-off link's target, the target itself included,
// lets someone other than root and users change where the way leads: it must be owned by one of
// them, and writable by group or others only with the sticky bit. There is no exception for the
// owner of the folder above: an installer running as root puts files below the target.
std::optional<platform::HandOffDistrust> handOffPathFolderFault(std::uint32_t owner,
                                                                std::uint32_t mode,
                                                                const HandOffUsers& users);

// Why a symbolic link on that way, of owner and with hardLinks names, in a folder owned by
// folderOwner, is not followed. It is followed when it is owned by root, by runningUser or by the
// folder's owner: the rule by which the kernel (fs.protected_symlinks) follows a link in a sticky
// folder for its follower, held here in every folder whatever the sysctl says; for root it is
// "root's or the folder owner's". Since the folder is itself root's or the user's, that rule also
// keeps out a link another user left in a sticky folder. The follower is the running user alone: a
// person root was told of is trusted with folders, not with links of theirs in root's folders, as
// the kernel would not follow those for root either. A link with another name is refused as the
// hand-off link is.
std::optional<platform::HandOffDistrust> handOffPathLinkFault(std::uint32_t owner,
                                                              std::uint64_t hardLinks,
                                                              std::uint32_t folderOwner,
                                                              std::uint32_t runningUser);

// Why an entry of the installation's bundle (its folder, Contents, the Info.plist read), of owner
// and mode, lets someone other than root and users change what the bundle says, so that the copy
// handed over may not be the one that was judged: it must be one of theirs, a folder writable by
// group or others only with the sticky bit, a file not at all. A bundle another user left in a
// sticky folder such as /tmp is theirs to swap.
std::optional<platform::HandOffDistrust> handOffBundleFault(std::uint32_t owner, std::uint32_t mode,
                                                            const HandOffUsers& users);

// The same link as the volume's folder, the folders below it and the link's name, for a reader
// that goes down one component at a time.
platform::HandOffPlace handOffPlace(std::string_view volumePrefix, std::string_view className);

}  // namespace finder
