#include "host/terminal/terminal_ui.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <iostream>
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

using Step = Wizard::Step;

// The wizard at the terminal: reads the keys of each step and carries them out, showing the step
// again after each.
class TerminalWizard {
 public:
  TerminalWizard(const PaneHostOptions& options, const TerminalStyle& style)
      : style_(style),
        alerts_(style),
        opened_(Session::open(options, controls_.view(alerts_, openPanels_))) {
    if (!opened_.session) return;
    opened_.session->wizard().refreshPaneTitle();
    screens_.emplace(style_, *opened_.session, controls_);
  }

  const std::string& openError() const { return opened_.error; }
  bool opened() const { return opened_.session != nullptr; }

  // The program's exit code: the wizard's when it ends (q or the end of input) or the signal's.
  int run() {
    screens_->show();
    while (wizard().step() != Step::kFinished) {
      const std::optional<std::string> line = nextLine();
      if (interruption()) return kExitSignalBase + interruption();
      if (!line || !handle(std::string(trimmed(*line)))) return wizard().endStatus();
    }
    say(shownText(wizard().closingLine()));
    return kExitFinished;
  }

 private:
  Session& session() { return *opened_.session; }
  PaneHost& host() { return opened_.session->host(); }
  Wizard& wizard() { return opened_.session->wizard(); }

  // The next line the user enters; meanwhile the run loop runs, and the pane's step is shown again
  // when a discovery pass ends or the terminal is resized. None at the end of input.
  std::optional<std::string> nextLine() {
    LineWatch watch;
    watch.prompt = [this](int tick) { return searchPrompt(session(), style_, tick); };
    watch.wakeDescriptor = host().wakeDescriptor();
    watch.onWake = [this] {
      const bool wasSearching = searching(session());
      host().runPending();
      if (wasSearching && !searching(session())) printAboveInput([this] { screens_->show(); });
    };
    watch.onResize = [this] { screens_->show(); };
    watch.tickMilliseconds = kSpinnerMilliseconds;
    watch.keepTicking = [this] { return searching(session()); };
    return readTerminalLine(watch);
  }

  // False when the user quits.
  bool handle(const std::string& line) {
    if (line == "q") return false;
    if (line == "?" || line == "h" || line == "help") {
      showKeyHelp(style_);
      screens_->show();
      return true;
    }
    switch (wizard().step()) {
      case Step::kIntroduction:
        if (line == "c") {
          wizard().goForward();
          openPanels_.setStartFolder(browseStartFolder(wizard().destination()));
        } else if (line == "d") {
          askForDestination(wizard());
        } else {
          return unknown(line);
        }
        break;
      case Step::kPane:
        if (line == "c") {
          waitForSearch(session(), style_);
          wizard().goForward();
        } else if (line == "g") {
          wizard().goBack();
        } else if (line == "b") {
          host().browseButtonAction();
        } else if (!screens_->turnPage(line) && !choose(line)) {
          return unknown(line);
        }
        break;
      case Step::kSummary:
        if (line == "c") {
          wizard().goForward();
          return true;
        }
        if (line != "g") return unknown(line);
        wizard().goBack();
        break;
      case Step::kFinished:
        return false;
    }
    screens_->show();
    return true;
  }

  // A number picks its entry, as a click in the combo box's list would.
  bool choose(const std::string& line) {
    if (line.empty() || line.size() > 9 ||
        line.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    const long number = std::stol(line);
    if (!controls_.comboBox.userChoose(number - 1)) {
      say(fill(tr("No entry %s."), {line}));
      return true;
    }
    host().comboBoxAction();
    return true;
  }

  bool unknown(const std::string& line) {
    if (!line.empty())
      say(fill(tr("Unknown key \"%s\"."), {shownText(line)}) + " " + tr("? shows the keys."));
    screens_->show();
    return true;
  }

  TerminalStyle style_;
  TerminalAlertPanel alerts_;
  TerminalOpenPanels openPanels_;
  ModelControls controls_;
  Session::Opened opened_;
  std::optional<StepScreens> screens_;  // once the session is open
};

}  // namespace

std::optional<std::string> terminalUiUnavailable() {
  if (::isatty(STDIN_FILENO) == 1) return std::nullopt;
  return tr(
      "--ui terminal needs a terminal on standard input; --ui script reads commands from lines");
}

int runTerminalUi(const PaneHostOptions& options, std::ostream& err) {
  if (const std::optional<std::string> why = terminalUiUnavailable())
    return fail(err, options.command, *why);
  // The terminal's character set decides the alert's frame and how readline takes multibyte input.
  std::setlocale(LC_CTYPE, "");
  TerminalWizard wizard(options, TerminalStyle::forStandardOutput());
  if (!wizard.opened()) return fail(err, options.command, wizard.openError());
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
