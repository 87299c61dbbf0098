// The exit statuses of installpane, the same for every subcommand; README.md and installpane(1)
// show them as one table.
#pragma once

namespace host {

inline constexpr int kExitFinished = 0;
// Standard output could not be written.
inline constexpr int kExitOutputFailed = 1;
// installpane resolve: the hand-off link is not to be trusted.
inline constexpr int kExitNotTrusted = 1;
// A wrong command line, or a pane bundle that cannot be loaded.
inline constexpr int kExitUsage = 2;
// The user left before the end: q or end of input in the terminal, quit or the end of input before
// the summary in the automation interface, closing the window.
inline constexpr int kExitCancelled = 3;
// Ended by a signal: 128 and its number, as a shell reports it (130 for SIGINT, 141 for SIGPIPE
// when the reader of the output went away, as head does).
inline constexpr int kExitSignalBase = 128;

}  // namespace host
