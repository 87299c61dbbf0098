#include "host/terminal_ui.h"

#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "host/control_models.h"
#include "host/exit_status.h"
#include "host/interruption.h"
#include "host/terminal_dialogs.h"
#include "host/terminal_text.h"
#include "host/wizard.h"

namespace host {
namespace {

using Step = Wizard::Step;

constexpr int kSpinnerMilliseconds = 120;
constexpr char kSpinner[] = "|/-\\";

// readline calls back with a plain function; the one line it hands over waits here.
std::optional<std::string> gLine;
bool gEndOfInput = false;

// Whether the wizard's own prompt is reading; the dialogs' prompts take Ctrl-D as libedit does.
bool gAtStepPrompt = false;

// Every key libedit reads comes through here. At the step's prompt Ctrl-D is the end of input:
// libedit's callback interface reads it on an empty line as nothing, and never reports it.
int readKey(FILE*) {
  unsigned char key = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1 && !(gAtStepPrompt && key == '\x04')) return key;
    if (got < 0 && errno == EINTR && !interruption()) continue;
    if (gAtStepPrompt) gEndOfInput = true;
    return EOF;
  }
}

void takeLine(char* line) {
  rl_callback_handler_remove();
  if (line == nullptr) {
    gEndOfInput = true;
  } else {
    gLine = line;
    std::free(line);
  }
}

class TerminalWizard {
 public:
  TerminalWizard(const PaneHostOptions& options, const TerminalStyle& style)
      : style_(style),
        alerts_(style),
        opened_(PaneHost::open(options, {alerts_, openPanels_, comboBox_, button_, pathCell_})) {
    if (opened_.host) wizard_.emplace(opened_.host->pane(), opened_.host->section());
  }

  const std::string& openError() const { return opened_.error; }
  bool opened() const { return opened_.host != nullptr; }

  // The program's exit code: finished, cancelled (q or the end of input) or the signal's.
  int run() {
    show();
    while (wizard_->step() != Step::kFinished) {
      const std::optional<std::string> line = nextLine();
      if (interruption()) return kExitSignalBase + interruption();
      if (!line || !handle(*line)) return kExitCancelled;
    }
    std::cout << "The installation goes on with " << wizard_->chosenFolder().value_or("nothing")
              << ".\n";
    return kExitFinished;
  }

 private:
  PaneHost& host() { return *opened_.host; }

  // Shows the current step in full.
  void show() {
    std::cout << '\n' << style_.bold("== " + wizard_->stepTitle() + " ") << '\n';
    switch (wizard_->step()) {
      case Step::kIntroduction:
        showIntroduction();
        break;
      case Step::kPane:
        showPane();
        break;
      case Step::kSummary:
        showSummary();
        break;
      case Step::kFinished:
        break;
    }
    // Not flushed here (standard output is fully buffered for the wizard): libedit flushes it
    // with the prompt once the terminal is in its own mode, so that nobody can type at the step
    // before. A Ctrl-D typed while the terminal is still between lines would be lost.
  }

  void showIntroduction() {
    const std::optional<std::string> destination = wizard_->destination();
    std::cout << "This step asks into which installed copy of the application the plug-in goes.\n"
              << "Destination: " << destination.value_or("(none: the root volume)") << "\n\n"
              << style_.dim("c continue   d change the destination   q quit") << '\n';
  }

  void showPane() {
    const std::vector<std::string>& items = comboBox_.items();
    if (items.empty()) std::cout << "  (no installation listed)\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
      const bool selected = static_cast<long>(i) == comboBox_.indexOfSelectedItem();
      const std::string entry = std::to_string(i + 1) + "  " + items[i];
      std::cout << (selected ? "> " + style_.accent(entry) : "  " + entry) << '\n';
    }
    std::cout << "Folder: " << pathCell_.title() << "\n\n";
    std::string keys;
    if (!items.empty())
      keys = items.size() == 1 ? "1 choose   " : "1-" + std::to_string(items.size()) + " choose   ";
    keys += "b " + button_.title().value_or("Browse") + "   c continue   g go back   q quit";
    std::cout << style_.dim(keys) << '\n';
  }

  void showSummary() {
    std::cout << "Chosen folder (PPATH): " << wizard_->chosenFolder().value_or("(none)") << '\n'
              << "Hand-off link:         " << wizard_->handOffLinkPath() << '\n'
              << "  points at:           " << wizard_->handOffLinkTarget().value_or("(no link)")
              << "\n\n"
              << style_.dim("c finish   g go back   q quit") << '\n';
  }

  std::string prompt(int tick) const {
    if (wizard_->step() == Step::kPane && opened_.host->gathering()) {
      return std::string("searching for installations ") + kSpinner[tick % 4] + " > ";
    }
    return "> ";
  }

  // The next line the user enters; meanwhile the run loop runs, and the pane's step is shown again
  // when a discovery pass ends. None at the end of input.
  std::optional<std::string> nextLine() {
    int tick = 0;
    bool keysRead = false;
    gLine.reset();
    rl_callback_handler_install(prompt(tick).c_str(), takeLine);
    gAtStepPrompt = true;
    while (!gLine && !gEndOfInput) {
      const bool wasGathering = host().gathering();
      pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                       {host().wakeDescriptor(), POLLIN, 0},
                       {interruptionDescriptor(), POLLIN, 0}};
      const int ready = ::poll(fds, 3, wasGathering ? kSpinnerMilliseconds : -1);
      if (interruption()) {
        gAtStepPrompt = false;
        // Gives the terminal back its settings, as the end of a line would.
        rl_callback_handler_remove();
        std::cout << '\n';
        return std::nullopt;
      }
      if (ready < 0) continue;
      if (fds[1].revents & POLLIN) host().runPending();
      if (wasGathering && !host().gathering() && wizard_->step() == Step::kPane) {
        redrawAbovePrompt(keysRead);
      } else if (host().gathering()) {
        rl_set_prompt(prompt(++tick).c_str());
        rl_redisplay();
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        keysRead = true;
        rl_callback_read_char();
      }
    }
    gAtStepPrompt = false;
    if (gEndOfInput) {
      rl_callback_handler_remove();
      return std::nullopt;
    }
    return gLine;
  }

  // Shows the step again without losing what the user has typed so far.
  void redrawAbovePrompt(bool keysRead) {
    // libedit leaves the last line in its buffer until the next key is read.
    const std::string typed =
        keysRead ? std::string(rl_line_buffer, static_cast<std::size_t>(rl_end)) : std::string();
    const int point = keysRead ? rl_point : 0;
    rl_set_prompt("");
    rl_replace_line("", 0);
    rl_redisplay();
    std::cout << '\r';
    show();
    std::cout.flush();
    rl_set_prompt(prompt(0).c_str());
    rl_replace_line(typed.c_str(), 0);
    rl_point = point;
    rl_redisplay();
  }

  // False when the user quits.
  bool handle(const std::string& line) {
    if (line == "q") return false;
    switch (wizard_->step()) {
      case Step::kIntroduction:
        if (line == "c") {
          wizard_->goForward();
        } else if (line == "d") {
          changeDestination();
        } else {
          return unknown(line);
        }
        break;
      case Step::kPane:
        if (line == "c") {
          wizard_->goForward();
        } else if (line == "g") {
          wizard_->goBack();
        } else if (line == "b") {
          host().browseButtonAction();
        } else if (!choose(line)) {
          return unknown(line);
        }
        break;
      case Step::kSummary:
        if (line == "c") {
          wizard_->goForward();
          return true;
        }
        if (line != "g") return unknown(line);
        wizard_->goBack();
        break;
      case Step::kFinished:
        return false;
    }
    show();
    return true;
  }

  // A number picks its entry, as a click in the combo box's list would.
  bool choose(const std::string& line) {
    if (line.empty() || line.size() > 9 ||
        line.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    const long number = std::stol(line);
    if (!comboBox_.userChoose(number - 1)) {
      std::cout << "No entry " << line << ".\n";
      return true;
    }
    host().comboBoxAction();
    return true;
  }

  void changeDestination() {
    const std::optional<std::string> answer =
        readTerminalLine("Destination volume (empty for none): ");
    if (!answer) return;
    wizard_->setDestination(answer->empty() ? std::nullopt
                                            : std::optional<std::string>(expandHome(*answer)));
  }

  bool unknown(const std::string& line) {
    if (!line.empty()) std::cout << "Unknown key \"" << line << "\".\n";
    show();
    return true;
  }

  TerminalStyle style_;
  TerminalAlertPanel alerts_;
  TerminalOpenPanels openPanels_;
  ComboBoxModel comboBox_;
  ButtonModel button_;
  TextCellModel pathCell_;
  PaneHost::Opened opened_;
  std::optional<Wizard> wizard_;
};

}  // namespace

int runTerminalUi(const PaneHostOptions& options, std::ostream& err) {
  // The terminal's character set decides the alert's frame and how readline takes multibyte input.
  std::setlocale(LC_CTYPE, "");
  // libedit's rl_redisplay pushes the terminal's reprint key (^R), which its emacs keys bind to
  // a history search; bound to redisplay, the spinner and the redrawn step show as they should.
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  rl_getc_function = readKey;
  rl_initialize();
  rl_parse_and_bind("bind ^R ed-redisplay");
  TerminalWizard wizard(options, TerminalStyle::forStandardOutput());
  if (!wizard.opened()) {
    err << wizard.openError() << '\n';
    return kExitUsage;
  }
  const WatchInterruptions watch;
  return wizard.run();
}

}  // namespace host
