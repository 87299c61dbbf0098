// The command line of installpane run and installpane demo.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "host/session/log_file.h"
#include "host/session/pane_host.h"

namespace host {

struct RunOptions {
  PaneHostOptions host;
  std::string ui;  // "terminal", "script" or "gui"
  bool keep = false;
  // --log FILE or "-": where the system log's lines go; none for the interface's own choice.
  std::optional<std::string> log;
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
// --bundle to the bundle the build made. --log is taken by every command.
std::optional<RunOptions> parseRunOptions(const std::string& command,
                                          std::span<const std::string> args, RunFlags flags,
                                          std::string& error);

// Where the system log's lines of the run go, told to options.host: --log's choice, else a file
// when the wizard is to run at a terminal (it refuses to run without one), else standard error.
std::unique_ptr<RunLog> openRunLog(RunOptions& options, std::ostream& err);

}  // namespace host
