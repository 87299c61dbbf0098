// Whether the rest of the installation can trust the hand-off link of a volume: what the link's
// reader found on the way to it, and whether the folder it leads to holds an installation that the
// browse test accepts, as the pane judged the one it handed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "finder/hand_off_location.h"
#include "finder/profile.h"
#include "platform/bundle_reader.h"
#include "platform/hand_off_link_reader.h"

namespace finder {

struct HandOffAnswer {
  std::string link;  // the link's path
  // The link's target as read, trusted or not, once the link itself could be trusted; none before.
  std::optional<std::string> folder;
  // Where the link points as read, trusted or not, wherever real folders lead to it: for showing.
  std::optional<std::string> shownTarget;
  std::optional<std::string> reason;  // why the link is not trusted; none when it is
  // The entry on the way to the target that the reason is about, as walked; none for the others.
  std::optional<std::string> faultyEntry;
  // Whose entry it is, when the reason is that it belongs to someone not trusted.
  std::optional<std::uint32_t> faultyOwner;
  // The first bundle in the folder, in byte order of names, that passes the browse test.
  std::optional<platform::BundleFacts> installation;

  bool trusted() const { return !reason; }
};

// Reads and judges the hand-off link of pane on the volume of volumePrefix, made of entries that
// users may own: the link its class names, leading to an installation of the application its
// profile names.
HandOffAnswer resolveHandOff(const platform::HandOffLinkReader& reader,
                             std::string_view volumePrefix, const PaneProfile& pane,
                             const HandOffUsers& users);

// The fixed English text of a distrust; faultyFolder names the folder of the folder faults, app
// the application whose installation the folder lacks.
std::string distrustReason(platform::HandOffDistrust distrust, std::string_view faultyFolder,
                           const CSAppProfile& app);
// The same for a distrust of the link or of the way to its target, which names no application.
std::string distrustReason(platform::HandOffDistrust distrust, std::string_view faultyFolder);

}  // namespace finder
