// The line input, alerts and open panel of the terminal wizard. The dialogs are modal: they read
// their own line and return when the user has answered.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/terminal_text.h"
#include "platform/alert_panel.h"
#include "platform/open_panel.h"

namespace host {

// What else a line being read waits for. Each callback runs with the line being typed set aside,
// so that what it prints comes above the prompt, which is then shown again with the typed text.
struct LineWatch {
  // The prompt, asked again after each callback with the number of ticks so far.
  std::function<std::string(int tick)> prompt;
  // A descriptor to watch while reading, and what to do when it is readable; none when -1.
  int wakeDescriptor = -1;
  std::function<void()> onWake;
  // The terminal changed its size.
  std::function<void()> onResize;
  // Called every tickMilliseconds while keepTicking is true, to animate the prompt.
  int tickMilliseconds = 120;
  std::function<bool()> keepTicking;
  // Tab completion of the whole line as one path, from this folder when it is relative; off when
  // none.
  std::optional<std::string> completeFrom;
};

// A line read with editing; none at the end of input.
std::optional<std::string> readTerminalLine(const LineWatch& watch);
std::optional<std::string> readTerminalLine(const std::string& prompt);

// Sets text aside from the line being edited, runs print, and shows the line again below it.
void printAboveInput(const std::function<void()>& print);

class TerminalAlertPanel : public platform::AlertPanel {
 public:
  explicit TerminalAlertPanel(const TerminalStyle& style) : style_(style) {}
  // A framed box with the default button, dismissed with Enter, drawn again at a new width when
  // the terminal is resized; gives the default button's 1.
  int runAlertPanel(const std::string& title, const std::string& message,
                    const std::optional<std::string>& defaultButton,
                    const std::optional<std::string>& alternateButton,
                    const std::optional<std::string>& otherButton) override;

 private:
  TerminalStyle style_;
};

// Asks for the path of an application bundle, from the start folder set last; an empty answer
// cancels.
class TerminalOpenPanels : public platform::OpenPanels {
 public:
  void setStartFolder(std::string folder) { startFolder_ = std::move(folder); }
  std::unique_ptr<platform::OpenPanel> openPanel() override;

 private:
  std::string startFolder_;
};

}  // namespace host
