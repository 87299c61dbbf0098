// How installpane tells of a problem: one line on stderr, "installpane COMMAND: message", and for a
// failure one status; the same for every subcommand and every user interface.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "host/session/exit_status.h"

namespace host {

// "installpane COMMAND: message" ("installpane: message" for no command), kept to one line for a
// script that reads it: a line break in message becomes a space.
std::string problemLine(std::string_view command, std::string_view message);

// Writes the problem's line to err and gives status.
int fail(std::string_view command, std::string_view message, int status = kExitUsage);
int fail(std::ostream& err, std::string_view command, std::string_view message,
         int status = kExitUsage);

}  // namespace host
