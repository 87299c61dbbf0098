// The subcommands that run the pane: installpane run, demo and strings. Each takes its command line
// as its table in main.cpp parsed it and gives the program's exit code; a wrong value or a pane
// bundle that cannot be loaded prints one line on stderr and gives kExitUsage.
#pragma once

#include "host/commands/command_line.h"

namespace host {

int runCommand(const Arguments& args);
int demoCommand(const Arguments& args);
int stringsCommand(const Arguments& args);

}  // namespace host
