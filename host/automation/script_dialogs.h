// The alerts and the open panel of the automation interface: alerts are recorded and dismissed at
// once, and the open panel gives the answer the script asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

class ScriptedOpenPanels : public platform::OpenPanels {
 public:
  // The next panel confirms path, or is cancelled when there is none.
  void answerNext(std::optional<std::string> path) { answer_ = std::move(path); }
  std::unique_ptr<platform::OpenPanel> openPanel() override;

 private:
  std::optional<std::string> answer_;
};

}  // namespace host
