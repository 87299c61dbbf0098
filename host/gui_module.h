// The desktop window, loaded only when it is asked for.
#pragma once

#include <iosfwd>

#include "host/pane_host.h"

namespace host {

// The name under which installpane-gui.so exports its one entry, which runs
// gui::runGuiWizard(*options, std::cerr) and gives its exit code.
inline constexpr const char* kGuiModuleEntry = "installpaneRunGuiWizard";
using GuiModuleEntry = int (*)(const PaneHostOptions* options);

// Loads the installpane-gui.so that comes with the program and runs the wizard in its window; 2,
// with one line on err, when the module cannot be loaded.
int runGuiModule(const PaneHostOptions& options, std::ostream& err);

}  // namespace host
