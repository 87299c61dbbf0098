// The terminal wizard: the introduction, the pane and the summary, one screen of lines each.
#pragma once

#include <iosfwd>

#include "host/pane_host.h"

namespace host {

// Runs the wizard on standard input and output. The program's exit code: 0 when the user finishes
// or quits, 2 when the pane cannot be loaded.
int runTerminalUi(const PaneHostOptions& options, std::ostream& err);

}  // namespace host
