// The one entry of installpane-gui.so, which installpane loads for the desktop window.
#include <iostream>
#include <type_traits>

#include "host/gui/gui_module.h"
#include "host/gui/gui_wizard.h"

extern "C" __attribute__((visibility("default"))) int installpaneRunGuiWizard(
    const host::SessionOptions* options, int interruptions, void (*undoProgram)()) {
  return host::gui::runGuiWizard(*options, std::cerr, interruptions, undoProgram);
}

static_assert(std::is_same_v<decltype(&installpaneRunGuiWizard), host::GuiModuleEntry>);
