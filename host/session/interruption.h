// SIGINT, SIGTERM, SIGHUP and SIGPIPE (the reader of the output went away) end installpane with
// 128 and the signal's number. A user interface that waits for input (the window included) watches
// for them, so that it ends the way it would for quit and what the run holds is undone on the way
// out (the terminal's settings, the demo's computer), and so does the demo from the moment it makes
// its computer; while none watches, the program ends at once.
#pragma once

namespace host {

// Installs the handlers; called once, at the start of the program.
void catchInterruptions();

// While one lives, a signal is noted instead of ending the program; a second one ends it anyway.
class WatchInterruptions {
 public:
  WatchInterruptions();
  ~WatchInterruptions();
  WatchInterruptions(const WatchInterruptions&) = delete;
  WatchInterruptions& operator=(const WatchInterruptions&) = delete;
};

// The number of the signal that arrived, 0 when none did.
int interruption();
// Readable once a signal has arrived, for poll; -1 when the handlers are not installed.
int interruptionDescriptor();

}  // namespace host
