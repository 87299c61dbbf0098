// installpane place: the payload step of a root-run installer, putting files into the folder that
// resolve trusts through the very descriptor it checked.
#pragma once

#include <span>
#include <string>

namespace host {

int placeCommand(std::span<const std::string> args);

}  // namespace host
