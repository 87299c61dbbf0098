// The alerts and the open panel of the terminal wizard. Both are modal: they read their own line
// and return when the user has answered.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/terminal_text.h"
#include "platform/alert_panel.h"
#include "platform/open_panel.h"

namespace host {

// A line read with editing and file-name completion; none at the end of input.
std::optional<std::string> readTerminalLine(const std::string& prompt);

// A path as the user typed it, with a leading "~/" meaning the home folder.
std::string expandHome(const std::string& path);

class TerminalAlertPanel : public platform::AlertPanel {
 public:
  explicit TerminalAlertPanel(const TerminalStyle& style) : style_(style) {}
  // A framed box with the default button, dismissed with Enter; gives the default button's 1.
  int runAlertPanel(const std::string& title, const std::string& message,
                    const std::optional<std::string>& defaultButton,
                    const std::optional<std::string>& alternateButton,
                    const std::optional<std::string>& otherButton) override;

 private:
  TerminalStyle style_;
};

// Asks for the path of an application bundle; an empty answer cancels.
class TerminalOpenPanels : public platform::OpenPanels {
 public:
  std::unique_ptr<platform::OpenPanel> openPanel() override;
};

}  // namespace host
