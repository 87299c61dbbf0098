// installpane resolve: the hand-off link read as the rest of the installation should read it.
#pragma once

#include <span>
#include <string>

namespace host {

int resolveCommand(std::span<const std::string> args);

}  // namespace host
