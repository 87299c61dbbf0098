// The exit statuses of installpane, the same for every subcommand; README.md and installpane(1)
// show them as one table.
#pragma once

namespace host {

// For the wizard also: ended once a hand-off was made, which stands whatever the person did next.
inline constexpr int kExitFinished = 0;
// Standard output could not be written.
inline constexpr int kExitOutputFailed = 1;
// installpane resolve: the hand-off link is not to be trusted.
inline constexpr int kExitNotTrusted = 1;
// A wrong command line, or a pane bundle that cannot be loaded.
inline constexpr int kExitUsage = 2;
// The user left before anything was handed off: q or the end of input in the terminal, quit or
// the end of input in the automation interface, closing the window, before the pane was left
// forward.
inline constexpr int kExitCancelled = 3;
// Ended by a signal: 128 and its number, as a shell reports it (130 for SIGINT, 141 for SIGPIPE
// when the reader of the output went away, as head does).
inline constexpr int kExitSignalBase = 128;

}  // namespace host
