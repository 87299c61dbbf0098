// How a subcommand of installpane fails: one line on stderr and one status, the same for all.
#pragma once

#include <string_view>

#include "host/session/exit_status.h"

namespace host {

// Prints "installpane COMMAND: message" as one line on stderr ("installpane: message" for no
// command) and gives status. A line break in message is shown as a space, so that the line stays
// one for a script that reads it.
int fail(std::string_view command, std::string_view message, int status = kExitUsage);

}  // namespace host
