// Where the hand-off lives on a target volume: the volume prefix and the paths formed from it. The
// pane and every host driver derive them here, so what the host shows is what the pane wrote.
#pragma once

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
// The volume prefix followed by "/private/tmp".
std::string temporaryFolderPath(std::string_view volumePrefix);
// The volume prefix, "/private/tmp/" and the pane's class name.
std::string handOffLinkPath(std::string_view volumePrefix, std::string_view className);
// The same link as the volume's folder ("/" for the empty prefix), the folders below it and the
// link's name, for a reader that goes down one component at a time.
platform::HandOffPlace handOffPlace(std::string_view volumePrefix, std::string_view className);

}  // namespace finder
