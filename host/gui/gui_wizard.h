// The installer's steps in a desktop window: what `installpane run --ui gui` calls.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <variant>

#include "host/gui/qt_alert_panel.h"
#include "host/gui/qt_open_panel.h"
#include "host/gui/view_loader.h"
#include "host/gui/watched_metadata_queries.h"
#include "host/gui/wizard_window.h"
#include "host/host_section.h"
#include "host/wizard.h"
#include "platform/installer_pane.h"

namespace host::gui {

// The Qt services the pane was made with, which the window puts in front of itself.
struct GuiServices {
  QtAlertPanel& alertPanel;
  QtOpenPanels& openPanels;
  // The queries the pane was given, so the window can show while a pass gathers; may be none.
  WatchedMetadataQueries* queries = nullptr;
};

// The pane's view, the wizard and the window, wired to each other and to the services. The pane,
// the section and the services must outlive it.
class GuiWizard {
 public:
  // Loads the pane's view from its bundle and connects it, then builds the wizard, which asks the
  // pane for its title only now that its controls are there. Gives a one-line reason when the
  // view cannot be loaded.
  static std::variant<std::unique_ptr<GuiWizard>, std::string> create(
      platform::InstallerPane& pane, HostSection& section, const std::string& paneBundlePath,
      const GuiServices& services);
  ~GuiWizard();
  GuiWizard(const GuiWizard&) = delete;
  GuiWizard& operator=(const GuiWizard&) = delete;

  Wizard& wizard() { return wizard_; }
  WizardWindow& window() { return window_; }
  PaneView& view() { return *view_; }

  // Shows the window and runs Qt's event loop until the wizard has passed its last step (0) or
  // the user closed the window (1).
  int run();

 private:
  GuiWizard(std::unique_ptr<PaneView> view, platform::InstallerPane& pane, HostSection& section,
            const GuiServices& services);

  GuiServices services_;
  std::unique_ptr<PaneView> view_;
  Wizard wizard_;
  WizardWindow window_;
};

// Builds a GuiWizard and runs it. A view that cannot be loaded gives a one-line message on errors
// and 1. Needs a QApplication.
int runGuiWizard(platform::InstallerPane& pane, HostSection& section,
                 const std::string& paneBundlePath, const GuiServices& services,
                 std::ostream& errors);

}  // namespace host::gui
