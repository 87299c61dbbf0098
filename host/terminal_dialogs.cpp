#include "host/terminal_dialogs.h"

#include <editline/readline.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace host {
namespace {

class TerminalOpenPanel : public platform::OpenPanel {
 public:
  void setCanChooseFiles(bool) override {}
  void setAllowsMultipleSelection(bool) override {}
  void setCanChooseDirectories(bool) override {}

  int runModal() override {
    // A completed folder name ends in its slash; no space is added after it either, so the path
    // stays as completion left it.
    const int appended = rl_completion_append_character;
    rl_completion_append_character = '\0';
    const std::optional<std::string> answer =
        readTerminalLine("Path of the application bundle (empty cancels): ");
    rl_completion_append_character = appended;
    if (!answer || answer->empty()) return 0;
    add_history(answer->c_str());
    urls_.emplace_back(expandHome(*answer));
    return kModalResponseOK;
  }
  std::vector<platform::URL> URLs() const override { return urls_; }

 private:
  std::vector<platform::URL> urls_;
};

}  // namespace

std::optional<std::string> readTerminalLine(const std::string& prompt) {
  std::cout.flush();
  std::unique_ptr<char, decltype(&std::free)> line(readline(prompt.c_str()), &std::free);
  if (!line) return std::nullopt;
  return std::string(line.get());
}

std::string expandHome(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || !(path == "~" || path.starts_with("~/"))) return path;
  return std::string(home) + path.substr(1);
}

int TerminalAlertPanel::runAlertPanel(const std::string& title, const std::string& message,
                                      const std::optional<std::string>& defaultButton,
                                      const std::optional<std::string>& /*alternateButton*/,
                                      const std::optional<std::string>& /*otherButton*/) {
  // Only the default button is offered: the pane never asks for more, and Enter answers it.
  std::cout << '\n';
  for (const std::string& line : frameAlert(title, message, defaultButton.value_or("OK"), style_)) {
    std::cout << line << '\n';
  }
  readTerminalLine("Press Enter to continue. ");
  return 1;
}

std::unique_ptr<platform::OpenPanel> TerminalOpenPanels::openPanel() {
  return std::make_unique<TerminalOpenPanel>();
}

}  // namespace host
