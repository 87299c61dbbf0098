// The alerts and the open panel of the automation interface, and the parts it lends the pane:
// alerts are recorded and dismissed at once, and the open panel gives the answer the script asked
// for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/session/driver_parts.h"
#include "platform/alert_panel.h"
#include "platform/open_panel.h"

namespace host {

struct ShownAlert {
  std::string title;
  std::string message;
  int buttons = 1;
};

class RecordingAlertPanel : public platform::AlertPanel {
 public:
  // What a dismissal with the default button gives.
  static constexpr int kDefaultReturn = 1;

  int runAlertPanel(const std::string& title, const std::string& message,
                    const std::optional<std::string>& defaultButton,
                    const std::optional<std::string>& alternateButton,
                    const std::optional<std::string>& otherButton) override;

  // The alerts shown since the last call, in order.
  std::vector<ShownAlert> takeAlerts();

 private:
  std::vector<ShownAlert> alerts_;
};

// The automation's parts: recorded alerts, open panels that give the script's answer, and the
// pane's controls as models it reads back.
class ScriptParts final : public ModelParts {
 public:
  platform::AlertPanel& alertPanel() override { return alerts; }
  // The panel gives the path as the script wrote it, wherever browsing starts.
  std::unique_ptr<platform::OpenPanel> openPanel(const std::string& startFolder) override;
  // The next panel confirms path, or is cancelled when there is none.
  void answerNextPanel(std::optional<std::string> path) { panelAnswer_ = std::move(path); }

  RecordingAlertPanel alerts;

 private:
  std::optional<std::string> panelAnswer_;
};

}  // namespace host
