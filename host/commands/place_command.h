// installpane place: the payload step of a root-run installer, putting files into the folder that
// resolve trusts through the very descriptor it checked.
#pragma once

#include "host/commands/command_line.h"

namespace host {

int placeCommand(const Arguments& args);

}  // namespace host
