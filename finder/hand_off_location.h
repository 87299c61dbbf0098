// Where the hand-off lives on a target volume: the volume prefix and the paths formed from it. The
// pane and every host driver derive them here, so what the host shows is what the pane wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace finder
