/*
 * Runs the wizard's alert and open panel as text dialogs on standard output, answered through
 * readTerminalLine. Each prints itself, then reads with a LineWatch whose redraw draws the
 * backdrop first and the dialog after it, so that a resize or Ctrl-L brings back both.
 * TerminalParts passes the backdrop on, and its setBackdrop has to come before openPanel for a
 * panel to have it.
 */
#include "host/terminal/terminal_panels.h"

#include <sys/stat.h>

#include <iostream>

#include "host/session/browse_paths.h"
#include "host/session/messages.h"
#include "host/session/wizard.h"
#include "host/terminal/line_editor.h"

namespace host {
namespace {

class TerminalOpenPanel : public platform::OpenPanel {
 public:
  TerminalOpenPanel(std::string startFolder, Backdrop backdrop)
      : startFolder_(std::move(startFolder)), backdrop_(std::move(backdrop)) {}

  // The three settings change nothing here: one run takes one path, and a file or a folder is
  // accepted alike.
  void setCanChooseFiles(bool) override {}
  void setAllowsMultipleSelection(bool) override {}
  void setCanChooseDirectories(bool) override {}

  int runModal() override {
    const std::string from =
        startFolder_.empty() ? std::string(tr("the working folder")) : shownText(startFolder_);
    const std::vector<std::string> paths =
        startFolder_.empty() ? std::vector<std::string>() : std::vector<std::string>{from};
    const auto explain = [from, paths] {
      for (const std::string& line :
           wrapText(std::string(tr("Tab completes; relative paths start in")) + " " + from,
                    terminalColumns(), paths))
        std::cout << line << '\n';
    };
    explain();
    LineWatch watch;
    watch.prompt = [](int) {
      return std::string(tr("Path of the application bundle (empty cancels):")) + " ";
    };
    watch.redraw = [this, explain] {
      if (backdrop_) backdrop_();
      explain();
    };
    // The same folder browsedPath gets below, so a relative path completed with Tab is looked up
    // where it was completed.
    watch.completeFrom = startFolder_;
    // As in a window's open panel, only something that is there can be chosen.
    for (;;) {
      const std::optional<std::string> answer = readTerminalLine(watch);
      if (!answer) return 0;
      const std::string path = browsedPath(*answer, startFolder_);
      if (path.empty()) return 0;
      // Kept as typed, and before the check, so that a mistyped path can be fetched with the up
      // arrow and corrected.
      addToHistory(*answer);
      struct stat entry {};
      // lstat looks at the entry itself and does not follow a link, so a symbolic link whose
      // target is gone can still be chosen.
      if (::lstat(path.c_str(), &entry) != 0) {
        const std::string shown = shownText(path);
        for (const std::string& line :
             wrapText(fill(tr("Nothing is at %s."), {shown}), terminalColumns(), {shown}))
          std::cout << line << '\n';
        continue;
      }
      urls_.emplace_back(path);
      return kModalResponseOK;
    }
  }
  std::vector<platform::URL> URLs() const override { return urls_; }

 private:
  std::string startFolder_;
  Backdrop backdrop_;
  std::vector<platform::URL> urls_;
};

}  // namespace

int TerminalAlertPanel::runAlertPanel(const std::string& title, const std::string& message,
                                      const std::optional<std::string>& defaultButton,
                                      const std::optional<std::string>& /*alternateButton*/,
                                      const std::optional<std::string>& /*otherButton*/) {
  // Only the default button is offered: the pane never asks for more, and Enter answers it.
  const std::string shownTitle = drawnPaneText(title);
  const std::string shownMessage = drawnPaneText(message);
  const std::string button = defaultButton ? drawnPaneText(*defaultButton) : tr("OK");
  const auto draw = [&] {
    std::cout << '\n';
    for (const std::string& line :
         frameAlert(shownTitle, shownMessage, button, style_, terminalColumns())) {
      std::cout << line << '\n';
    }
  };
  draw();
  LineWatch watch;
  watch.prompt = [](int) { return std::string(tr("Press Enter to continue.")) + " "; };
  watch.redraw = [&] {
    if (backdrop_) backdrop_();
    draw();
  };
  // The answer is not looked at: typed text or the end of input dismisses the alert just as a bare
  // Enter does.
  readTerminalLine(watch);
  return 1;
}

void TerminalParts::setBackdrop(const Backdrop& backdrop) {
  alerts_.setBackdrop(backdrop);
  // Kept here as well because open panels are made one by one and each takes a copy; a later
  // change does not reach a panel already made.
  backdrop_ = backdrop;
}

std::unique_ptr<platform::OpenPanel> TerminalParts::openPanel(const std::string& startFolder) {
  return std::make_unique<TerminalOpenPanel>(startFolder, backdrop_);
}

}  // namespace host
