// installpane resolve: the hand-off link read as the rest of the installation should read it.
#pragma once

#include "host/commands/command_line.h"

namespace host {

int resolveCommand(const Arguments& args);

}  // namespace host
