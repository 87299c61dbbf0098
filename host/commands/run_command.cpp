// installpane run [--target DIR] [--search-root DIR]... [--bundle PATH] [--ui terminal|script|gui]
// [--log FILE|-]
#include <iostream>

#include "host/commands/pane_commands.h"
#include "host/commands/run_options.h"
#include "host/commands/usage_error.h"
#include "host/commands/user_interfaces.h"

namespace host {

int runCommand(std::span<const std::string> args) {
  std::string error;
  std::optional<RunOptions> options = parseRunOptions("run", args, RunFlags{}, error);
  if (!options) return usageError(error);
  // The wizard at a terminal keeps the log's lines off its screen.
  const std::unique_ptr<RunLog> log = openRunLog(*options, std::cerr);
  for (const UiEntry& entry : userInterfaces()) {
    if (entry.name == options->ui) return entry.run(options->host);
  }
  return 2;
}

}  // namespace host
