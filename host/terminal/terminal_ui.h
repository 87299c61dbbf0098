// The terminal wizard: the introduction, the pane and the summary, one screen of lines each.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "host/session/pane_host.h"

namespace host {

// Why the wizard cannot run here, when it cannot: it needs a terminal on standard input, for keys
// typed ahead into a pipe would all be taken by the first prompt's line editor.
std::optional<std::string> terminalUiUnavailable();

// Runs the wizard on standard input and output, after the one line of the failure when it is
// unavailable. The program's exit code (host/exit_status.h):
// finished at the end of the summary, cancelled when the user quits or input ends before it,
// usage when the pane cannot be loaded, or the signal's.
int runTerminalUi(const PaneHostOptions& options, std::ostream& err);

}  // namespace host
