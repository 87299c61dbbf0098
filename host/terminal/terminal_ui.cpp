#include "host/terminal/terminal_ui.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/session/browse_paths.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/messages.h"
#include "host/session/session.h"
#include "host/terminal/destination_prompt.h"
#include "host/terminal/line_editor.h"
#include "host/terminal/search_progress.h"
#include "host/terminal/step_screens.h"
#include "host/terminal/terminal_panels.h"
#include "host/terminal/terminal_text.h"

namespace host {
namespace {

using Step = Session::Step;

// The wizard at the terminal: reads the keys of each step and carries them out, showing the step
// again after each.
class TerminalWizard {
 public:
  TerminalWizard(const SessionOptions& options, const TerminalStyle& style)
      : style_(style),
        opened_(Session::open(options, std::make_unique<TerminalParts>(style))),
        logOnScreen_(options.logOnScreen) {
    if (!opened_.session) return;
    session().refreshPaneTitle();
    TerminalParts& parts = session().parts<TerminalParts>();
    screens_.emplace(style_, session(), parts.controls);
    // A dialog is drawn again over its step.
    parts.setBackdrop([this] { screens_->show(); });
  }

  const std::string& openError() const { return opened_.error; }
  bool isOpen() const { return opened_.session != nullptr; }

  // The program's exit code: the wizard's when it ends (q or the end of input) or the signal's.
  int run() {
    screens_->show();
    while (session().step() != Step::kFinished) {
      const std::optional<std::string> line = nextLine();
      if (interruption()) return kExitSignalBase + interruption();
      if (!line) return session().endStatus();
      // A line typed into the search's step goes with it: the step is drawn again in its place.
      if (screens_->showedSearch()) {
        eraseLastLine();
        screens_->erase();
      }
      if (!handle(std::string(trimmed(*line)))) return session().endStatus();
    }
    const std::optional<std::string> folder = session().chosenFolder();
    printWrapped(
        shownText(session().closingLine()),
        folder ? std::vector<std::string>{shownText(*folder)} : std::vector<std::string>{});
    return kExitFinished;
  }

 private:
  Session& session() { return *opened_.session; }

  // The next line the user enters; meanwhile the run loop runs, the pane's step searching is
  // replaced by the list when the discovery pass ends, and the step is drawn again on a resize or
  // Ctrl-L. None at the end of input.
  std::optional<std::string> nextLine() {
    LineWatch watch;
    watch.prompt = [this](int tick) { return searchPrompt(session(), tick); };
    watch.wakeDescriptor = session().wakeDescriptor();
    watch.onWake = [this] {
      const bool wasSearching = session().forwardWaits();
      session().runPending();
      if (wasSearching && !session().forwardWaits()) {
        printAboveInput([this] {
          screens_->erase();
          // Typed before the list was shown, they must not act on it.
          dropTypedAhead();
          screens_->show();
        });
      }
    };
    watch.redraw = [this] { screens_->show(); };
    watch.tickMilliseconds = kSpinnerMilliseconds;
    watch.keepTicking = [this] { return session().forwardWaits(); };
    return readTerminalLine(watch);
  }

  // False when the user quits.
  bool handle(const std::string& line) {
    if (line == "q") return false;
    if (line == "?" || line == "h" || line == "help") {
      showKeyHelp(style_, session().step());
      screens_->show();
      return true;
    }
    switch (session().step()) {
      case Step::kIntroduction:
        if (line == "c") {
          session().goForward();
        } else if (line == "d") {
          askForDestination(session(), [this] { screens_->show(); });
        } else {
          return unknown(line);
        }
        break;
      case Step::kPane:
        if (line == "c") {
          if (session().goForward() == Session::Forward::kWaiting) waitForSearch(session());
        } else if (line == "g") {
          session().goBack();
        } else if (line == "b") {
          session().browse();
        } else if (!screens_->turnPage(line) && !choose(line)) {
          return unknown(line);
        }
        break;
      case Step::kSummary:
        if (line == "c") {
          session().goForward();
          return true;
        }
        if (line != "g") return unknown(line);
        session().goBack();
        break;
      case Step::kFinished:
        return false;
    }
    showLog();
    screens_->show();
    return true;
  }

  // A number picks its entry, as a click in the combo box's list would.
  bool choose(const std::string& line) {
    if (line.empty() || line.size() > 9 ||
        line.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    if (!session().choose(std::stol(line) - 1)) printWrapped(fill(tr("No entry %s."), {line}));
    return true;
  }

  bool unknown(const std::string& line) {
    if (!line.empty())
      printWrapped(
          fill(tr("\"%s\" is not a key of this step; ? shows its keys."), {shownText(line)}));
    screens_->show();
    return true;
  }

  // The log's lines since the last notice, when they are the screen's to show: its file could not
  // be opened, and on standard error they would come in the middle of a step.
  void showLog() {
    const std::vector<std::string> lines = session().takeLogLines();
    if (logOnScreen_) showLogNotice(lines);
  }

  TerminalStyle style_;
  Session::Opened opened_;
  bool logOnScreen_;
  std::optional<StepScreens> screens_;  // once the session is open
};

// Whether two descriptors are the one terminal.
bool sameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return ::isatty(a) == 1 && ::isatty(b) == 1 && ::fstat(a, &first) == 0 &&
         ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

}  // namespace

std::optional<std::string> takeTerminalScreen() {
  if (::isatty(STDIN_FILENO) != 1) {
    return tr(
        "--ui terminal needs a terminal on standard input; --ui script reads commands from lines");
  }
  if (sameTerminal(STDIN_FILENO, STDOUT_FILENO)) return std::nullopt;
  // Standard output goes elsewhere (a pipe, a file): the screen is the terminal the keys come
  // from, opened again by its name only when standard input cannot be written, and the output
  // gets nothing. libedit edits only on a terminal it writes to, and ignores every key otherwise.
  int screen = -1;
  if ((::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR) {
    screen = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  } else if (const char* name = ::ttyname(STDIN_FILENO); name != nullptr) {
    // Not waiting for a serial line's carrier; writes then wait as on any terminal.
    screen = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (screen >= 0) ::fcntl(screen, F_SETFL, ::fcntl(screen, F_GETFL) & ~O_NONBLOCK);
  }
  const int error = errno;
  if (screen < 0 || !sameTerminal(screen, STDIN_FILENO)) {
    if (screen >= 0) ::close(screen);
    return fill(tr("--ui terminal cannot draw on the terminal of standard input (%s)"),
                {screen < 0 ? std::strerror(error) : tr("it is another terminal")});
  }
  std::fflush(stdout);
  const bool moved = ::dup2(screen, STDOUT_FILENO) == STDOUT_FILENO;
  const int moveError = errno;
  ::close(screen);
  if (!moved) {
    return fill(tr("--ui terminal cannot draw on the terminal of standard input (%s)"),
                {std::strerror(moveError)});
  }
  return std::nullopt;
}

int runTerminalUi(const SessionOptions& options, std::ostream& err) {
  if (const std::optional<std::string> why = takeTerminalScreen())
    return fail(err, options.command, *why);
  // The terminal's character set decides how readline takes multibyte input.
  std::setlocale(LC_CTYPE, "");
  TerminalWizard wizard(options, TerminalStyle::forStandardOutput());
  if (!wizard.isOpen()) return fail(err, options.command, wizard.openError());
  // Fully buffered, so that a step shows only with its prompt, once libedit holds the terminal.
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  // The texts are UTF-8 whatever the locale; libedit must be able to decode them in its prompts,
  // which it cannot in the C locale (it crashes on such a prompt), so it gets UTF-8's.
  if (std::string_view(::nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  const WatchInterruptions watch;
  return wizard.run();
}

}  // namespace host
