/*
 * Turns what a link reader finds on a volume into one answer: the installation the hand-off link
 * leads to, or the reason not to use it. resolveHandOff gives the reader the place to look and
 * callbacks that judge owners, modes and bundles, so the reader walks the disk while the decisions
 * stay with finder's rules. A distrust the reader reports settles the answer; without one, the
 * bundles it found do. The reason is worded by two overloads: the one that knows the application
 * words the installation cases and passes the rest to the other.
 */
#include "finder/hand_off_trust.h"

#include <algorithm>

#include "finder/hand_off_location.h"
#include "finder/installation_rules.h"

namespace finder {
namespace {

using platform::HandOffDistrust;

// What the bundles of the folder show when none passed the browse test.
HandOffDistrust installationDistrust(const std::vector<platform::BundleFacts>& bundles,
                                     const CSAppProfile& app) {
  // Asked once the browse test, identity and version together, has failed, so a bundle whose
  // identifier matches must have failed by its version. An empty list matches nothing and gives
  // kNoInstallation.
  return std::any_of(bundles.begin(), bundles.end(),
                     [&](const platform::BundleFacts& facts) { return identityRule(facts, app); })
             ? HandOffDistrust::kUnsupportedVersion
             : HandOffDistrust::kNoInstallation;
}

// Picks the distrusts for which the answer carries an owner. A new owner distrust has to be added
// here too, or its faultyOwner stays unset.
bool isOwnerDistrust(HandOffDistrust distrust) {
  return distrust == HandOffDistrust::kFolderOwner || distrust == HandOffDistrust::kLinkOwner ||
         distrust == HandOffDistrust::kPathFolderOwner ||
         distrust == HandOffDistrust::kPathLinkOwner || distrust == HandOffDistrust::kBundleOwner;
}

}  // namespace

HandOffAnswer resolveHandOff(const platform::HandOffLinkReader& reader,
                             std::string_view volumePrefix, const PaneProfile& pane,
                             const HandOffUsers& users) {
  const platform::HandOffPlace place = handOffPlace(volumePrefix, pane.className);
  const CSAppProfile& app = pane.app;
  // The callbacks copy users but hold app by reference into pane, so they must not be kept beyond
  // the life of pane.
  const platform::HandOffRules rules{
      .linkFault = [users](std::uint32_t owner,
                           std::uint64_t names) { return handOffLinkFault(owner, names, users); },
      .folderFault =
          [users](std::uint32_t owner, std::uint32_t mode, std::uint32_t ownerAbove) {
            return handOffFolderFault(owner, mode, users, ownerAbove);
          },
      .pathFolderFault =
          [users](std::uint32_t owner, std::uint32_t mode) {
            return handOffPathFolderFault(owner, mode, users);
          },
      .pathLinkFault =
          [users](std::uint32_t owner, std::uint64_t names, std::uint32_t folderOwner) {
            // The link is judged against the owner of the folder that holds it, so of users only
            // the running one is passed.
            return handOffPathLinkFault(owner, names, folderOwner, users.running);
          },
      .isInstallation =
          [&app](const platform::BundleFacts& facts) { return browseTest(facts, app); },
      .bundleFault = [users](
                         std::uint32_t owner,
                         std::uint32_t mode) { return handOffBundleFault(owner, mode, users); }};
  const platform::HandOffLinkReading reading = reader.read(place, rules);
  HandOffAnswer answer;
  answer.link = place.linkPath;
  // Filled in before any judgement, so a folder in the answer does not mean the link is trusted;
  // callers have to ask trusted().
  answer.folder = reading.target;
  answer.shownTarget = reading.shownTarget;
  if (reading.distrust) {
    answer.reason = distrustReason(*reading.distrust, reading.faultyFolder, app);
    // The field stays unset, instead of holding an empty path, when the reader names no entry.
    if (!reading.faultyEntry.empty()) answer.faultyEntry = reading.faultyEntry;
    if (isOwnerDistrust(*reading.distrust)) answer.faultyOwner = reading.faultyOwner;
  } else if (reading.bundles.empty() || !browseTest(reading.bundles.back(), app)) {
    // Neither installation text uses the faulty folder, so an empty one is passed.
    answer.reason = distrustReason(installationDistrust(reading.bundles, app), {}, app);
  } else {
    // Only the last bundle was tested above, so this relies on the reader ending its list with the
    // bundle that isInstallation accepts.
    answer.installation = reading.bundles.back();
  }
  return answer;
}

std::string distrustReason(HandOffDistrust distrust, std::string_view faultyFolder,
                           const CSAppProfile& app) {
  if (distrust == HandOffDistrust::kNoInstallation) {
    return std::string("the folder holds no bundle with the identifier ") + app.appId;
  }
  if (distrust == HandOffDistrust::kUnsupportedVersion) {
    // Widened to 64 bits before multiplying, since the product of two 32-bit profile values may
    // not fit in 32. With 10 and 1000 the text says 10000 to 10999, the versions whose quotient is
    // 10.
    const std::int64_t lowest = std::int64_t{app.versionSupported} * app.bundleVersionDivFactor;
    return std::string("the folder's ") + app.appId + " has no version from " +
           std::to_string(lowest) + " to " +
           std::to_string(lowest + app.bundleVersionDivFactor - 1);
  }
  return distrustReason(distrust, faultyFolder);
}

std::string distrustReason(HandOffDistrust distrust, std::string_view faultyFolder) {
  const std::string folder(faultyFolder);
  // There is no default case, so that a compiler can warn when a new distrust has no text.
  switch (distrust) {
    case HandOffDistrust::kVolumeNotFolder:
      return "the volume is not a folder";
    case HandOffDistrust::kFolderMissing:
      return folder + " is missing";
    case HandOffDistrust::kFolderNotReal:
      return folder + " is not a real folder";
    case HandOffDistrust::kFolderOwner:
      return folder + " is owned by another user";
    case HandOffDistrust::kFolderWritable:
      return folder + " is writable by others and not sticky";
    case HandOffDistrust::kNoLink:
      return "there is no hand-off link";
    case HandOffDistrust::kNotSymbolicLink:
      return "the hand-off link is not a symbolic link";
    case HandOffDistrust::kLinkOwner:
      return "the hand-off link is owned by another user";
    case HandOffDistrust::kLinkHardLinked:
      return "the hand-off link has more than one name";
    case HandOffDistrust::kTargetNotAbsolute:
      return "the link's target is not an absolute path";
    case HandOffDistrust::kTargetNotFolder:
      return "the link's target is not an existing folder";
    case HandOffDistrust::kPathFolderOwner:
      return "a folder on the target's way is owned by another user";
    case HandOffDistrust::kPathFolderWritable:
      return "a folder on the target's way is writable by others and not sticky";
    case HandOffDistrust::kPathLinkOwner:
      return "a link on the target's way is owned by another user than its folder's";
    case HandOffDistrust::kPathLinkHardLinked:
      return "a link on the target's way has more than one name";
    case HandOffDistrust::kPathTooManyLinks:
      return "the target's way passes through more than " +
             std::to_string(platform::kMostLinksOnTheWay) + " links";
    case HandOffDistrust::kBundleOwner:
      return "the installation's bundle is owned by another user";
    case HandOffDistrust::kBundleWritable:
      return "the installation's bundle is writable by others";
    case HandOffDistrust::kNoInstallation:
    case HandOffDistrust::kUnsupportedVersion:
      break;  // they name the application: the other overload words them
  }
  // Reached for the two installation distrusts when a caller asks without naming an application.
  return "the hand-off link is not trusted";
}

}  // namespace finder
