// installpane run: the installer's steps around the pane, in the user interface asked for.
#include <iostream>

#include "host/commands/pane_commands.h"
#include "host/commands/run_options.h"
#include "host/session/exit_status.h"

namespace host {

int runCommand(const Arguments& args) {
  std::optional<RunOptions> options = parseRunOptions("run", args);
  if (!options) return kExitUsage;
  // The wizard at a terminal keeps the log's lines off its screen.
  const std::unique_ptr<RunLog> log = openRunLog(*options, std::cerr);
  return options->ui->run(options->host);
}

}  // namespace host
