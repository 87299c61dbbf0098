// The command line of installpane run and installpane demo.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/session/pane_host.h"

namespace host {

struct RunOptions {
  PaneHostOptions host;
  std::string ui;  // "terminal", "script" or "gui"
  bool keep = false;
};

// Which flags a command takes besides --bundle and --ui.
struct RunFlags {
  bool target = true;       // --target DIR
  bool searchRoots = true;  // --search-root DIR, repeatable
  bool keep = false;        // --keep, with no value
};

// The options of args; none, with error set to the message of the one line, for a wrong argument.
// --ui defaults to terminal when standard input is a terminal and to script otherwise;
// --search-root to "/";
// --bundle to the bundle the build made.
std::optional<RunOptions> parseRunOptions(const std::string& command,
                                          std::span<const std::string> args, RunFlags flags,
                                          std::string& error);

}  // namespace host
