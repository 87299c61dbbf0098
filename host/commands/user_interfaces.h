// The user interfaces installpane run and installpane demo can start, by the name --ui gives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/session/session_options.h"

namespace host {

// The user interfaces by name; each runs the pane and gives the program's exit code.
using UiRunner = std::function<int(const SessionOptions& options)>;
struct UiEntry {
  std::string name;
  UiRunner run;
  // Readies what the interface needs before anything is shown (the terminal takes the terminal
  // of standard input as its screen), asked before a demo builds its computer; why it cannot run
  // here, when it cannot. None when it always can.
  std::function<std::optional<std::string>()> prepare{};
};
const std::vector<UiEntry>& userInterfaces();
// The interface --ui names; none for a name no interface has.
const UiEntry* userInterfaceNamed(std::string_view name);

}  // namespace host
