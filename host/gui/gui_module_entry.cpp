// The one entry of installpane-gui.so, which installpane loads for the desktop window.
#include <iostream>
#include <type_traits>

#include "host/gui/gui_module.h"
#include "host/gui/gui_wizard.h"

extern "C" __attribute__((visibility("default"))) int installpaneRunGuiWizard(
    const host::SessionOptions* options, int interruptions) {
  return host::gui::runGuiWizard(*options, std::cerr, interruptions);
}

static_assert(std::is_same_v<decltype(&installpaneRunGuiWizard), host::GuiModuleEntry>);
