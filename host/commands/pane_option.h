// --pane: which of the panes that come with installpane a command serves, by its class name,
// and --bundle, which names a pane bundle wherever it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "finder/profile.h"
#include "host/commands/command_line.h"

namespace host {

// The bundle run, demo and strings load and the class it must hold: --pane's, --bundle's (any
// pane's), else the program's own. None, after the one line of the usage error, when both are
// given.
struct ChosenPane {
  std::string bundlePath;
  std::optional<std::string> className;
};
std::optional<ChosenPane> chosenPane(std::string_view command, const Arguments& args);

// The pane whose hand-off link resolve and place judge: --pane's, read from its bundle without
// running it, else the program's own. None, after the one line, for a bundle that does not say.
std::optional<finder::PaneProfile> judgedPane(std::string_view command, const Arguments& args);

}  // namespace host
