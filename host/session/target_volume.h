// The target volume as the host finds it in the file system: its folder, and the hand-off link a
// pane left on it.
#pragma once

#include <optional>
#include <string>

#include "host/session/host_section.h"

namespace host {

// The absolute path of the folder at path, with no ".", ".." or symbolic link left in it, and the
// folder it leads to now; none, with problem set to a few words that say why, when no folder is
// there. The pane never makes the target volume, so the host refuses one that is missing.
std::optional<ChosenVolume> canonicalFolder(const std::string& path, std::string& problem);

// Where a pane of className leaves its hand-off link on the volume at targetVolumePath: the volume
// prefix (empty for none or the root's single slash), "/private/tmp/" and the class name.
std::string handOffLinkPath(const std::optional<std::string>& targetVolumePath,
                            const std::string& className);

}  // namespace host
