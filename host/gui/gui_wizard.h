// The installer's steps in a desktop window: `installpane run --ui gui` and `installpane demo
// --ui gui`.
#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "host/gui/qt_alert_panel.h"
#include "host/gui/qt_open_panel.h"
#include "host/gui/view_loader.h"
#include "host/gui/wizard_window.h"
#include "host/session/session.h"

namespace host::gui {

// The window's parts: its message boxes and open dialogs, shown over the window, and the pane's
// form, whose controls the pane is handed.
class GuiParts final : public DriverParts {
 public:
  explicit GuiParts(QtOpenPanel::Runner runner) : openPanels_(nullptr, std::move(runner)) {}
  // What the dialogs are shown over; none for no window.
  void setWindow(QWidget* window);

  platform::AlertPanel& alertPanel() override { return alerts_; }
  std::unique_ptr<platform::OpenPanel> openPanel(const std::string& startFolder) override {
    return openPanels_.openPanel(startFolder);
  }
  platform::ComboBox& comboBox() override { return form.installations(); }
  platform::Button& browseButton() override { return form.browseButton(); }
  platform::TextFieldCell& pathCell() override { return form.folderField(); }

  PaneForm form;

 private:
  QtAlertPanel alerts_;
  QtOpenPanels openPanels_;
};

// The session opened with the window's parts, its view description, and the window, wired
// together: the host's run loop is served from Qt's event loop, and the window shows while a
// discovery pass gathers.
class GuiWizard {
 public:
  struct Opened {
    std::unique_ptr<GuiWizard> gui;  // none on failure
    std::string error;               // what is wrong, for the failure line
  };
  // Loads the pane bundle and creates the pane with the window's parts, then the pane's view
  // description, and only then asks the pane for its title. Open panels run their dialogs through
  // runner when one is given. Needs a QApplication.
  static Opened open(const SessionOptions& options, QtOpenPanel::Runner runner = {});

  // The two halves of open: the pane alone, which needs no QApplication yet, so that a bundle
  // that cannot be loaded is told before Qt starts; then its view and the window.
  static Opened openPane(const SessionOptions& options, QtOpenPanel::Runner runner = {});
  std::optional<std::string> openWindow();

  ~GuiWizard();
  GuiWizard(const GuiWizard&) = delete;
  GuiWizard& operator=(const GuiWizard&) = delete;

  Session& session() { return *session_; }
  WizardWindow& window() { return *window_; }
  PaneForm& form() { return parts().form; }

  // Shows the window and runs Qt's event loop until the wizard has passed its last step (true),
  // the user closed the window, or interruptions (a descriptor, -1 for none) became readable
  // (false).
  bool run(int interruptions = -1);

 private:
  GuiWizard() = default;
  GuiParts& parts() { return session_->parts<GuiParts>(); }
  // Runs what the host's run loop holds, and shows whether a pass is still gathering.
  void serveRunLoop();
  // Shows what the pane's list and the search are now: each entry's folder, the pass's progress.
  void showPaneState();

  std::unique_ptr<Session> session_;
  std::unique_ptr<WizardWindow> window_;
  std::unique_ptr<QSocketNotifier> wake_;
  std::unique_ptr<QTimer> poll_;
  std::unique_ptr<QTimer> progress_;
  std::string bundlePath_;
};

// Runs the wizard in a window: 0 when the user finishes, 3 when they close it or a signal comes
// (interruptions readable), 2 with a one-line message on err when there is no display or the pane
// or its view cannot be loaded. Makes the QApplication when there is none. Should Qt find
// something fatal and abort, what is to be undone here and, through undoProgram, in the program
// that loaded this module is undone first.
int runGuiWizard(const SessionOptions& options, std::ostream& err, int interruptions = -1,
                 void (*undoProgram)() = nullptr);

}  // namespace host::gui
