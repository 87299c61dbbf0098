// The alerts and open panel of the terminal wizard, and the parts it lends the pane. The dialogs
// are modal: they read their own line and return when the user has answered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/session/driver_parts.h"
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

// The terminal's parts: its alerts and open panels, drawn over the step, and the pane's controls
// as the models its screens draw.
class TerminalParts final : public ModelParts {
 public:
  explicit TerminalParts(const TerminalStyle& style) : alerts_(style) {}
  // What the dialogs are drawn over.
  void setBackdrop(const Backdrop& backdrop);

  platform::AlertPanel& alertPanel() override { return alerts_; }
  // Asks for the path of an application bundle, relative paths taken from startFolder; an empty
  // answer cancels.
  std::unique_ptr<platform::OpenPanel> openPanel(const std::string& startFolder) override;

 private:
  TerminalAlertPanel alerts_;
  Backdrop backdrop_;
};

}  // namespace host
