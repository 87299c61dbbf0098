#include "host/session/interruption.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/session/exit_status.h"
#include "host/session/messages.h"

namespace host {
namespace {

volatile std::sig_atomic_t gSignal = 0;
std::atomic<int> gWatchers = 0;
int gPipe[2] = {-1, -1};
bool gTerminalSaved = false;
termios gTerminal{};

// The undos not done yet, the latest last; on the one thread that runs the program.
UndoOnExit* gLatestUndo = nullptr;

void onSignal(int number) {
  if (gWatchers.load() == 0) {
    // A line editor may have left the terminal without echo; the shell gets it back as it was.
    if (gTerminalSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &gTerminal);
    ::_exit(kExitSignalBase + number);
  }
  // The first says how the run ends; the others (a burst as a terminal closes, libedit passing
  // each on to the process group, a closed pipe failing every later write) change nothing, and
  // never cut short the way out that the first started.
  if (gSignal != 0) return;
  gSignal = number;
  const char byte = 1;
  [[maybe_unused]] const ssize_t put = ::write(gPipe[1], &byte, 1);
}

}  // namespace

void catchInterruptions() {
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  gTerminalSaved = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &gTerminal) == 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting for input returns, and its caller sees the signal.
  action.sa_flags = 0;
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(number, &action, nullptr);
}

WatchInterruptions::WatchInterruptions() { ++gWatchers; }
WatchInterruptions::~WatchInterruptions() { --gWatchers; }

UndoOnExit::UndoOnExit(std::function<void()> undo) : undo_(std::move(undo)) {
  earlier_ = gLatestUndo;
  if (earlier_ != nullptr) earlier_->later_ = this;
  gLatestUndo = this;
  // Registered anew for each: exit() runs what was registered last first, and so this comes before
  // the destructors of whatever static objects the undo may need that were made before it.
  std::atexit([] { undoAll(); });
}

UndoOnExit::~UndoOnExit() {
  try {
    undo();
  } catch (...) {
    // Out of memory on the way out: what could be undone was.
  }
}

void UndoOnExit::undo() {
  if (done_) return;
  // Taken off the list first, so that an exit() from inside the undo does not undo it again.
  done_ = true;
  if (later_ != nullptr) later_->earlier_ = earlier_;
  if (earlier_ != nullptr) earlier_->later_ = later_;
  if (gLatestUndo == this) gLatestUndo = earlier_;
  earlier_ = later_ = nullptr;
  const std::function<void()> undo = std::move(undo_);
  if (undo) undo();
}

void UndoOnExit::undoAll() {
  while (gLatestUndo != nullptr) {
    try {
      gLatestUndo->undo();
    } catch (...) {
      // As in the destructor: the rest is still undone.
    }
  }
}

int interruption() { return gSignal; }
int interruptionDescriptor() { return gPipe[0]; }

std::string interruptionReason() {
  const char* abbreviation = ::sigabbrev_np(gSignal);
  return fill(tr("interrupted by %s"),
              {abbreviation ? "SIG" + std::string(abbreviation) : std::to_string(gSignal)});
}

}  // namespace host
