// The terminal wizard: the introduction, the pane and the summary, one screen of lines each.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "host/session/session_options.h"

namespace host {

// Makes the terminal on standard input the wizard's screen, before anything is shown: when
// standard output is not that terminal (a pipe, a file), it becomes it, and what it led to gets
// nothing. Why the wizard cannot run here, when it cannot: it needs a terminal on standard input,
// for keys typed ahead into a pipe would all be taken by the first prompt's line editor, and one it
// can draw on.
std::optional<std::string> takeTerminalScreen();

// Runs the wizard on the terminal of standard input, after the one line of the failure when it
// cannot. The program's exit code (host/exit_status.h):
// finished at the end of the summary, cancelled when the user quits or input ends before it,
// usage when the pane cannot be loaded, or the signal's.
int runTerminalUi(const SessionOptions& options, std::ostream& err);

}  // namespace host
