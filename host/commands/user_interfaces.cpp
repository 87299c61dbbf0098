/*
 * Ties each interface name to the function that runs it, in one table that lookups scan from the
 * front.
 */
#include "host/commands/user_interfaces.h"

#include <iostream>

#include "host/automation/script_ui.h"
#include "host/gui/gui_module.h"
#include "host/terminal/terminal_ui.h"

namespace host {

const std::vector<UiEntry>& userInterfaces() {
  // Built on the first call and kept until the program ends, so pointers to its entries stay
  // valid.
  static const std::vector<UiEntry> kInterfaces = {
      {"terminal", [](const SessionOptions& options) { return runTerminalUi(options, std::cerr); },
       takeTerminalScreen},
      {"script",
       [](const SessionOptions& options) {
         return runScriptUi(options, std::cin, std::cout, std::cerr);
       }},
      {"gui", [](const SessionOptions& options) { return runGuiModule(options, std::cerr); }},
  };
  return kInterfaces;
}

const UiEntry* userInterfaceNamed(std::string_view name) {
  for (const UiEntry& entry : userInterfaces()) {
    // The match is exact, case included.
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace host
