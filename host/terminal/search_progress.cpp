#include "host/terminal/search_progress.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>

#include "host/session/interruption.h"
#include "host/session/messages.h"

namespace host {
namespace {

// pattern with its "%d" replaced by number, so that translations may place the number.
std::string withNumber(const char* pattern, std::uint64_t number) {
  std::string text = pattern;
  if (const std::size_t at = text.find("%d"); at != std::string::npos) {
    text.replace(at, 2, std::to_string(number));
  }
  return text;
}

std::string spinner(int tick) {
  static const char* const kFrames[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
  return kFrames[tick % 10];
}

// "Searching… ⠋ 1234 folders looked at", in at most width columns, so that it is drawn again in
// place on its one row.
std::string progress(const Session& session, int tick, std::size_t width) {
  const std::uint64_t folders = session.host().foldersSearched();
  const std::string count = spinner(tick) + " " +
                            withNumber(trn("%d folder looked at", "%d folders looked at",
                                           static_cast<unsigned long>(folders)),
                                       folders);
  const std::string full = std::string(tr("Searching…")) + " " + count;
  return displayWidth(full) <= width ? full : elideMiddle(count, width);
}

}  // namespace

bool searching(const Session& session) {
  return session.wizard().step() == Wizard::Step::kPane && session.host().gathering();
}

std::string searchPrompt(const Session& session, int tick) {
  // Room is left on the row for a key typed meanwhile.
  constexpr std::size_t kTypingRoom = 12;
  const std::size_t columns = terminalColumns();
  if (searching(session))
    return progress(session, tick, columns > kTypingRoom + 4 ? columns - kTypingRoom - 3 : 1) +
           " > ";
  return "> ";
}

void waitForSearch(Session& session) {
  if (!session.wizard().forwardWaitsForPass()) return;
  // Keys typed meanwhile are not echoed into the progress.
  termios saved{};
  const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
  }
  int tick = 0;
  const int wake = session.host().wakeDescriptor();
  while (session.wizard().forwardWaitsForPass() && interruption() == 0) {
    const std::size_t columns = terminalColumns();
    std::cout << '\r' << progress(session, tick++, columns > 1 ? columns - 1 : 1) << "\033[K"
              << std::flush;
    pollfd fd{wake, POLLIN, 0};
    if (wake < 0 || ::poll(&fd, 1, kSpinnerMilliseconds) > 0) session.host().runPending();
  }
  std::cout << "\r\033[K" << std::flush;
  dropTypedAhead();
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void dropTypedAhead() { ::tcflush(STDIN_FILENO, TCIFLUSH); }

}  // namespace host
