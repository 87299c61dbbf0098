// Subcommands that show why a copy of the application is or is not offered. Each prints JSON on
// stdout, one object per line, and gives the exit status; a wrong command line gets one line on
// stderr and status 2.
#pragma once

#include <span>
#include <string>

namespace host {

// facts [--] PATH...: the facts of the bundle at each PATH and what every rule and test makes of
// them.
int factsCommand(std::span<const std::string> args);
// scan [--depth N] [--] FOLDER: the installation list that getBundles makes of FOLDER.
int scanCommand(std::span<const std::string> args);
// display-name [--] [NAME...]: the display name that follows the NAMEs.
int displayNameCommand(std::span<const std::string> args);

}  // namespace host
