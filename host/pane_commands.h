// The subcommands that run the pane: installpane run, demo and strings. Each takes the arguments
// after its name and gives the program's exit code; a wrong argument or a pane bundle that cannot
// be loaded prints one line on stderr and gives 2.
#pragma once

#include <string>
#include <vector>

namespace host {

int runCommand(const std::vector<std::string>& args);
int demoCommand(const std::vector<std::string>& args);
int stringsCommand(const std::vector<std::string>& args);

}  // namespace host
