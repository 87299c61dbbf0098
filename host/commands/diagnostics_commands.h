// Subcommands that show why a copy of the application is or is not offered. Each prints JSON on
// stdout, one object per line, and gives the exit status; a wrong command line gets one line on
// stderr and status 2.
#pragma once

#include "host/commands/command_line.h"

namespace host {

// The facts of the bundle at each PATH and what every rule and test makes of them.
int factsCommand(const Arguments& args);
// The installation list that getBundles makes of FOLDER.
int scanCommand(const Arguments& args);
// The display name that follows the NAMEs.
int displayNameCommand(const Arguments& args);

}  // namespace host
