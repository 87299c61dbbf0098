// The user interfaces installpane run and installpane demo can start, by the name --ui gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/session/pane_host.h"

namespace host {

// The user interfaces by name; each runs the pane and gives the program's exit code.
using UiRunner = std::function<int(const PaneHostOptions& options)>;
struct UiEntry {
  std::string name;
  UiRunner run;
};
const std::vector<UiEntry>& userInterfaces();

}  // namespace host
