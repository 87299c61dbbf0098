// The modal alert and the file-open panel.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/alert_panel.h"
#include "platform/open_panel.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Answers alerts and file-open panels without a user. Alerts return at once and are kept as title
// and message pairs that a test can compare. For panels, a test queues answers; openPanel moves
// the front one into a new panel, whose runModal and URLs both read from it, so a response and its
// paths stay together.
struct Alert {
  std::string title;
  std::string message;
  bool operator==(const Alert&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print an alert when a
// check fails.
inline void PrintTo(const Alert& alert, std::ostream* out) {
  *out << "Alert{\"" << alert.title << "\", \"" << alert.message << "\"}";
}

class FakeAlertPanel : public platform::AlertPanel {
 public:
  explicit FakeAlertPanel(Journal& journal) : journal_(journal) {}

  int runAlertPanel(const std::string& title, const std::string& message,
                    const std::optional<std::string>& defaultButton,
                    const std::optional<std::string>& alternateButton,
                    const std::optional<std::string>& otherButton) override {
    journal_.record("alert(" + title + " | " + message + " | " + text(defaultButton) + " | " +
                    text(alternateButton) + " | " + text(otherButton) + ")");
    // The button texts go only into the journal, so comparing alerts ignores them.
    shown.push_back({title, message});
    return 1;
  }

  std::vector<Alert> shown;

 private:
  Journal& journal_;
};

// What the user does with one panel: the response runModal gives and the items chosen.
struct PanelAnswer {
  // The default, 0 with no paths, is what a panel gets when no answer is queued.
  int response = 0;
  std::vector<std::string> paths;
};

class FakeOpenPanel : public platform::OpenPanel {
 public:
  FakeOpenPanel(Journal& journal, PanelAnswer answer)
      : journal_(journal), answer_(std::move(answer)) {}

  // This setter and the next two only journal the request. They do not filter the scripted paths,
  // so a panel can return several items even when multiple selection was refused.
  void setCanChooseFiles(bool canChoose) override {
    journal_.record("panel.setCanChooseFiles(" + text(canChoose) + ")");
  }
  void setAllowsMultipleSelection(bool allows) override {
    journal_.record("panel.setAllowsMultipleSelection(" + text(allows) + ")");
  }
  void setCanChooseDirectories(bool canChoose) override {
    journal_.record("panel.setCanChooseDirectories(" + text(canChoose) + ")");
  }
  int runModal() override {
    journal_.record("panel.runModal()");
    return answer_.response;
  }
  std::vector<platform::URL> URLs() const override {
    // The paths come back whatever the response was, so a caller that skips the check of
    // runModal's result still gets them.
    journal_.record("panel.URLs()");
    std::vector<platform::URL> urls;
    for (const std::string& path : answer_.paths) urls.emplace_back(path);
    return urls;
  }

 private:
  Journal& journal_;
  PanelAnswer answer_;
};

// Each panel made answers with the next scripted answer; with none left, the user cancels.
class FakeOpenPanels : public platform::OpenPanels {
 public:
  explicit FakeOpenPanels(Journal& journal) : journal_(journal) {}

  std::unique_ptr<platform::OpenPanel> openPanel() override {
    journal_.record("openPanels.openPanel()");
    PanelAnswer answer;
    if (!answers.empty()) {
      // Copied out before pop_front, which destroys the front element.
      answer = answers.front();
      answers.pop_front();
    }
    return std::make_unique<FakeOpenPanel>(journal_, std::move(answer));
  }

  std::deque<PanelAnswer> answers;

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
