// The automation interface: one command per line in, one JSON object per command out.
#pragma once

#include <iosfwd>

#include "host/pane_host.h"

namespace host {

// Runs the commands of in against the pane that options name and answers each on out. With
// echoCommands, each answer is preceded by its command line, for a person reading along. The
// program's exit code: 0 when the input ends or says quit, 2 when the pane cannot be loaded.
int runScriptUi(const PaneHostOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err, bool echoCommands = false);

}  // namespace host
