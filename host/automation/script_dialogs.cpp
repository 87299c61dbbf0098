/*
 * Settles dialogs without waiting for anyone. Alerts collect in a list that takeAlerts empties,
 * while each open panel is built around whatever answer ScriptParts holds when the panel is asked
 * for.
 */
#include "host/automation/script_dialogs.h"

namespace host {
namespace {

class ScriptedOpenPanel : public platform::OpenPanel {
 public:
  explicit ScriptedOpenPanel(std::optional<std::string> answer) : answer_(std::move(answer)) {}

  void setCanChooseFiles(bool) override {}
  void setAllowsMultipleSelection(bool) override {}
  void setCanChooseDirectories(bool) override {}
  int runModal() override {
    // Without an answer the panel reports 0 and URLs() stays empty, since a path is added only on
    // the confirming branch.
    if (!answer_) return 0;
    urls_.emplace_back(*answer_);
    return kModalResponseOK;
  }
  std::vector<platform::URL> URLs() const override { return urls_; }

 private:
  std::optional<std::string> answer_;
  std::vector<platform::URL> urls_;
};

}  // namespace

int RecordingAlertPanel::runAlertPanel(const std::string& title, const std::string& message,
                                       const std::optional<std::string>& /*defaultButton*/,
                                       const std::optional<std::string>& alternateButton,
                                       const std::optional<std::string>& otherButton) {
  // The default button is there with or without a caption; the others only with one.
  const int buttons = 1 + (alternateButton ? 1 : 0) + (otherButton ? 1 : 0);
  alerts_.push_back({title, message, buttons});
  return kDefaultReturn;
}

std::vector<ShownAlert> RecordingAlertPanel::takeAlerts() {
  std::vector<ShownAlert> taken;
  // The swap leaves alerts_ empty, so each alert is handed out once.
  taken.swap(alerts_);
  return taken;
}

std::unique_ptr<platform::OpenPanel> ScriptParts::openPanel(const std::string& /*startFolder*/) {
  // The answer is copied: replacing it later does not change a panel already made, and it stays in
  // place until answerNextPanel is called again.
  return std::make_unique<ScriptedOpenPanel>(panelAnswer_);
}

}  // namespace host
