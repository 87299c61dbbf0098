// The installer's steps in a desktop window: what `installpane run --ui gui` calls.
#pragma once

#include <ostream>
#include <string>

#include "host/gui/qt_alert_panel.h"
#include "host/gui/qt_open_panel.h"
#include "host/gui/watched_metadata_queries.h"
#include "host/host_section.h"
#include "platform/installer_pane.h"

namespace host::gui {

// The Qt services the pane was made with, which the window puts in front of itself.
struct GuiServices {
  QtAlertPanel& alertPanel;
  QtOpenPanels& openPanels;
  // The queries the pane was given, so the window can show while a pass gathers; may be none.
  WatchedMetadataQueries* queries = nullptr;
};

// Loads the pane's view from its bundle and connects it, builds the wizard on pane and section
// (which asks the pane for its title only now that its controls are there), shows the window and
// runs Qt's event loop until the wizard has passed its last step (0) or the user closed the window
// (1). A view that cannot be loaded gives a one-line message on errors and 1. Needs a
// QApplication.
int runGuiWizard(platform::InstallerPane& pane, HostSection& section,
                 const std::string& paneBundlePath, const GuiServices& services,
                 std::ostream& errors);

}  // namespace host::gui
