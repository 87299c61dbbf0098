// The terminal wizard: the introduction, the pane and the summary, one screen of lines each.
#pragma once

#include <iosfwd>

#include "host/session/pane_host.h"

namespace host {

// Runs the wizard on standard input and output. The program's exit code (host/exit_status.h):
// finished at the end of the summary, cancelled when the user quits or input ends before it,
// usage when the pane cannot be loaded, or the signal's.
int runTerminalUi(const PaneHostOptions& options, std::ostream& err);

}  // namespace host
