#include "host/session/interruption.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "host/session/exit_status.h"

namespace host {
namespace {

volatile std::sig_atomic_t gSignal = 0;
std::atomic<int> gWatchers = 0;
int gPipe[2] = {-1, -1};
bool gTerminalSaved = false;
termios gTerminal{};

void onSignal(int number) {
  // A closed pipe fails every later write as well; only the first is news, and the way out that it
  // starts must not be cut short by the writes on it.
  if (number == SIGPIPE && gWatchers.load() != 0 && gSignal != 0) return;
  if (gWatchers.load() == 0 || gSignal != 0) {
    // A line editor may have left the terminal without echo; the shell gets it back as it was.
    if (gTerminalSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &gTerminal);
    ::_exit(kExitSignalBase + number);
  }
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

int interruption() { return gSignal; }
int interruptionDescriptor() { return gPipe[0]; }

}  // namespace host
