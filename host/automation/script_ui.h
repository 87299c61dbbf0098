// The automation interface: one command per line in, one JSON object per command out.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "host/session/session_options.h"

namespace host {

// Lines longer than this get one error answer and are otherwise dropped.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Runs the commands of in against the pane that options name and answers each on out. With
// echoCommands, each answer is preceded by its command line, for a person reading along. The
// program's exit code (host/exit_status.h): finished when the input ends or says quit on the
// summary (after a forward the pane let through), cancelled when either comes before it, output
// failed when an answer cannot be written, usage when the pane cannot be loaded, or the signal's.
int runScriptUi(const SessionOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err, bool echoCommands = false);

}  // namespace host
