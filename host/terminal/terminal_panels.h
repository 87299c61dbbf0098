// The alerts and open panel of the terminal wizard. They are modal: they read their own line and
// return when the user has answered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/terminal/terminal_text.h"
#include "platform/alert_panel.h"
#include "platform/open_panel.h"

namespace host {

// What a dialog is shown over: the step, drawn again under the dialog when the terminal is
// resized or Ctrl-L is typed.
using Backdrop = std::function<void()>;

class TerminalAlertPanel : public platform::AlertPanel {
 public:
  explicit TerminalAlertPanel(const TerminalStyle& style) : style_(style) {}
  void setBackdrop(Backdrop backdrop) { backdrop_ = std::move(backdrop); }
  // A framed box with the default button, dismissed with Enter, drawn again over the step at a
  // new width when the terminal is resized; gives the default button's 1.
  int runAlertPanel(const std::string& title, const std::string& message,
                    const std::optional<std::string>& defaultButton,
                    const std::optional<std::string>& alternateButton,
                    const std::optional<std::string>& otherButton) override;

 private:
  TerminalStyle style_;
  Backdrop backdrop_;
};

// Asks for the path of an application bundle, from the start folder set last; an empty answer
// cancels.
class TerminalOpenPanels : public platform::OpenPanels {
 public:
  void setStartFolder(std::string folder) { startFolder_ = std::move(folder); }
  void setBackdrop(Backdrop backdrop) { backdrop_ = std::move(backdrop); }
  std::unique_ptr<platform::OpenPanel> openPanel() override;

 private:
  std::string startFolder_;
  Backdrop backdrop_;
};

}  // namespace host
