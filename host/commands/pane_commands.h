// The subcommands that run the pane: installpane run, demo and strings. Each takes the arguments
// after its name and gives the program's exit code; a wrong argument or a pane bundle that cannot
// be loaded prints one line on stderr and gives 2.
#pragma once

#include <span>
#include <string>

namespace host {

int runCommand(std::span<const std::string> args);
int demoCommand(std::span<const std::string> args);
int stringsCommand(std::span<const std::string> args);

}  // namespace host
