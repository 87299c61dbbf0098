// SIGINT, SIGTERM, SIGHUP and SIGPIPE (the reader of the output went away) end installpane with
// 128 and the signal's number. A run that holds something to undo, or waits for input (the window
// included), watches for them: then no signal, however many come and in whatever mix, ends the
// program. The first is noted, the run ends the way it would for quit, and what it holds is undone
// on the way out (the terminal's settings, the demo's computer, place's temporary file); the status
// is the first signal's. While none watches, the program ends at once.
#pragma once

#include <functional>
#include <string>

namespace host {

// Installs the handlers; called once, at the start of the program.
void catchInterruptions();

// While one lives, signals are noted instead of ending the program.
class WatchInterruptions {
 public:
  WatchInterruptions();
  ~WatchInterruptions();
  WatchInterruptions(const WatchInterruptions&) = delete;
  WatchInterruptions& operator=(const WatchInterruptions&) = delete;
};

// What must be undone however the run ends: done once, by the first of undo(), the guard's end
// (a return, an exception on its way up) and the program's exit() (which a library may call: Qt
// does when the X connection breaks under the window). Signals are watched while it lives.
class UndoOnExit {
 public:
  explicit UndoOnExit(std::function<void()> undo);
  ~UndoOnExit();
  UndoOnExit(const UndoOnExit&) = delete;
  UndoOnExit& operator=(const UndoOnExit&) = delete;

  // Undoes now, unless that was done.
  void undo();
  // Every undo not done yet, the latest first: what exit() runs, and what a library's fatal error
  // must run before it aborts.
  static void undoAll();

 private:
  WatchInterruptions watch_;
  std::function<void()> undo_;
  bool done_ = false;
  UndoOnExit* earlier_ = nullptr;
  UndoOnExit* later_ = nullptr;
};

// The number of the first signal that arrived, 0 when none did.
int interruption();
// Readable once a signal has arrived, for poll; -1 when the handlers are not installed.
int interruptionDescriptor();
// The reason for a run that a signal ended, in the user's language: "interrupted by SIGTERM".
std::string interruptionReason();

}  // namespace host
