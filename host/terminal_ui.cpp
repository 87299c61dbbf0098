#include "host/terminal_ui.h"

#include <poll.h>
#include <unistd.h>

// readline's header needs stdio's FILE declared first.
#include <readline/readline.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "host/control_models.h"
#include "host/messages.h"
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

  void run() {
    show();
    while (wizard_->step() != Step::kFinished) {
      const std::optional<std::string> line = nextLine();
      if (!line) return;
      if (!handle(*line)) return;
    }
    const std::optional<std::string> folder = wizard_->chosenFolder();
    std::cout << (folder ? fill(tr("The installation goes on with %s."), {*folder})
                         : std::string(tr("The installation goes on without a folder.")))
              << '\n';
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
    std::cout.flush();
  }

  void showIntroduction() {
    const std::optional<std::string> destination = wizard_->destination();
    std::cout << tr("This step asks into which installed copy of the application the plug-in "
                    "goes.")
              << '\n'
              << fill(tr("Destination: %s"), {destination.value_or(tr("(none: the root volume)"))})
              << "\n\n"
              // TRANSLATORS: the key hints name what a key does: "c continue   q quit".
              << style_.dim(keyHints({{"c", tr("continue")},
                                      {"d", tr("change the destination")},
                                      {"q", tr("quit")}}))
              << '\n';
  }

  void showPane() {
    const std::vector<std::string>& items = comboBox_.items();
    if (items.empty()) std::cout << "  " << tr("(no installation listed)") << '\n';
    for (std::size_t i = 0; i < items.size(); ++i) {
      const bool selected = static_cast<long>(i) == comboBox_.indexOfSelectedItem();
      const std::string entry = std::to_string(i + 1) + "  " + items[i];
      std::cout << (selected ? "> " + style_.accent(entry) : "  " + entry) << '\n';
    }
    std::cout << fill(tr("Folder: %s"), {pathCell_.title()}) << "\n\n";
    std::vector<KeyHint> keys;
    if (!items.empty()) {
      keys.push_back({items.size() == 1 ? "1" : "1-" + std::to_string(items.size()), tr("choose")});
    }
    keys.push_back({"b", button_.title().value_or(tr("Browse"))});
    keys.push_back({"c", tr("continue")});
    keys.push_back({"g", tr("go back")});
    keys.push_back({"q", tr("quit")});
    std::cout << style_.dim(keyHints(keys)) << '\n';
  }

  void showSummary() {
    const std::vector<std::string> labels = alignedLabels(
        {tr("Chosen folder (PPATH):"), tr("Hand-off link:"), std::string("  ") + tr("points at:")});
    std::cout << labels[0] << wizard_->chosenFolder().value_or(tr("(none)")) << '\n'
              << labels[1] << wizard_->handOffLinkPath() << '\n'
              << labels[2] << wizard_->handOffLinkTarget().value_or(tr("(no link)")) << "\n\n"
              << style_.dim(
                     keyHints({{"c", tr("finish")}, {"g", tr("go back")}, {"q", tr("quit")}}))
              << '\n';
  }

  std::string prompt(int tick) const {
    if (wizard_->step() == Step::kPane && opened_.host->gathering()) {
      return std::string(tr("searching for installations")) + " " + kSpinner[tick % 4] + " > ";
    }
    return "> ";
  }

  // The next line the user enters; meanwhile the run loop runs, and the pane's step is shown again
  // when a discovery pass ends. None at the end of input.
  std::optional<std::string> nextLine() {
    int tick = 0;
    gLine.reset();
    rl_callback_handler_install(prompt(tick).c_str(), takeLine);
    while (!gLine && !gEndOfInput) {
      const bool wasGathering = host().gathering();
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {host().wakeDescriptor(), POLLIN, 0}};
      const int ready = ::poll(fds, 2, wasGathering ? kSpinnerMilliseconds : -1);
      if (ready < 0) continue;
      if (fds[1].revents & POLLIN) host().runPending();
      if (wasGathering && !host().gathering() && wizard_->step() == Step::kPane) {
        redrawAbovePrompt();
      } else if (host().gathering()) {
        rl_set_prompt(prompt(++tick).c_str());
        rl_redisplay();
      }
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) rl_callback_read_char();
    }
    if (gEndOfInput) return std::nullopt;
    return gLine;
  }

  // Shows the step again without losing what the user has typed so far.
  void redrawAbovePrompt() {
    const std::string typed(rl_line_buffer, static_cast<std::size_t>(rl_end));
    const int point = rl_point;
    rl_set_prompt("");
    rl_replace_line("", 0);
    rl_redisplay();
    std::cout << '\r';
    show();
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
      std::cout << fill(tr("No entry %s."), {line}) << '\n';
      return true;
    }
    host().comboBoxAction();
    return true;
  }

  void changeDestination() {
    const std::optional<std::string> answer =
        readTerminalLine(std::string(tr("Destination volume (empty for none):")) + " ");
    if (!answer) return;
    wizard_->setDestination(answer->empty() ? std::nullopt
                                            : std::optional<std::string>(expandHome(*answer)));
  }

  bool unknown(const std::string& line) {
    if (!line.empty()) std::cout << fill(tr("Unknown key \"%s\"."), {line}) << '\n';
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
  TerminalWizard wizard(options, TerminalStyle::forStandardOutput());
  if (!wizard.opened()) {
    err << wizard.openError() << '\n';
    return 2;
  }
  wizard.run();
  return 0;
}

}  // namespace host
