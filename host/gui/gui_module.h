// The desktop window, loaded only when it is asked for.
#pragma once

#include <iosfwd>

#include "host/session/session_options.h"

namespace host {

// The name under which installpane-gui.so exports its one entry, which runs
// gui::runGuiWizard(*options, std::cerr, interruptions, undoProgram) and gives its exit code. The
// module has its own copy of the host's code, so the program's descriptor for signals and its
// undos (UndoOnExit::undoAll) are handed in.
inline constexpr const char* kGuiModuleEntry = "installpaneRunGuiWizard";
using GuiModuleEntry = int (*)(const SessionOptions* options, int interruptions,
                               void (*undoProgram)());

// Loads the installpane-gui.so that comes with the program and runs the wizard in its window; 2,
// with one line on err, when the module cannot be loaded. A signal closes the window, and the run
// ends with 128 and the signal's number.
int runGuiModule(const SessionOptions& options, std::ostream& err);

}  // namespace host
