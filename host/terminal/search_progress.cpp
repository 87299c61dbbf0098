#include "host/terminal/search_progress.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "host/session/messages.h"
#include "host/terminal/line_editor.h"

namespace host {
namespace {

std::string spinner(int tick) {
  static const char* const kFrames[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
  return kFrames[tick % 10];
}

// "Searching… ⠋ 1234 folders looked at", in at most width columns, so that it is drawn again in
// place on its one row.
std::string progress(const Session& session, int tick, std::size_t width) {
  const std::string count = spinner(tick) + " " + session.progress().countText();
  const std::string full = std::string(tr("Searching…")) + " " + count;
  return displayWidth(full) <= width ? full : elideMiddle(count, width);
}

}  // namespace

std::string searchPrompt(const Session& session, int tick) {
  // Room is left on the row for a key typed meanwhile.
  constexpr std::size_t kTypingRoom = 12;
  const std::size_t columns = terminalColumns();
  if (session.forwardWaits())
    return progress(session, tick, columns > kTypingRoom + 4 ? columns - kTypingRoom - 3 : 1) +
           " > ";
  return "> ";
}

void waitForSearch(Session& session) {
  // Keys typed meanwhile are not echoed into the progress.
  termios saved{};
  const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
  }
  int tick = 0;
  session.waitForPass(kSpinnerMilliseconds, [&session, &tick] {
    const std::size_t columns = terminalColumns();
    std::cout << '\r' << progress(session, tick++, columns > 1 ? columns - 1 : 1) << "\033[K"
              << std::flush;
  });
  std::cout << "\r\033[K" << std::flush;
  dropTypedAhead();
  if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace host
