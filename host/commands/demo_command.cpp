// installpane demo: the pane on a demo computer made for the occasion, removed again at the end
// unless kept.
#include <iostream>
#include <sstream>

#include "host/automation/script_ui.h"
#include "host/commands/demo_computer.h"
#include "host/commands/pane_commands.h"
#include "host/commands/run_options.h"
#include "host/commands/user_interfaces.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/messages.h"
#include "host/terminal/terminal_text.h"

namespace host {
namespace {

// What the tour does, in the order a person would try it.
std::string tour(const DemoComputer& demo) {
  return "title\n"
         "enter\n"
         "choose 1\n"
         "browse " +
         demo.lookAlike +
         "\n"
         "browse " +
         demo.supportedInFolder +
         "\n"
         "back\n"
         "enter\n"
         "forward\n";
}

int runOnDemo(const RunOptions& options, const DemoComputer& demo) {
  if (options.ui == "script") {
    std::cout << tr("No terminal: a short tour of the pane, each command with its answer.") << '\n';
    std::istringstream commands(tour(demo));
    return runScriptUi(options.host, commands, std::cout, std::cerr, /*echoCommands=*/true);
  }
  for (const UiEntry& entry : userInterfaces()) {
    if (entry.name == options.ui) return entry.run(options.host);
  }
  return kExitUsage;
}

}  // namespace

// Takes the demo computer away, or says where it stays.
void leaveDemoComputer(const DemoComputer& demo, bool keep) {
  if (keep) {
    const std::string kept = fill(tr("The demo computer stays in %s"), {demo.root});
    // Where the output has gone (a closed pipe), the user still learns where it is.
    if (!(std::cout << kept << '\n' << std::flush)) std::cerr << kept << '\n';
    return;
  }
  std::string error;
  if (!removeDemoComputer(demo, error)) fail("demo", error);
}

int demoCommand(const Arguments& args) {
  std::optional<RunOptions> options = parseRunOptions("demo", args);
  if (!options) return kExitUsage;
  std::string error;
  // From here on a signal is noted, not fatal, so that the demo computer is always taken away: the
  // user interface sees it and ends, or ends at once when it came before the interface started.
  const WatchInterruptions watch;
  const std::optional<DemoComputer> demo = buildDemoComputer(error);
  // No demo computer, nothing to run: as for a pane that cannot be loaded.
  if (!demo) return fail("demo", error, kExitUsage);
  // However the run ends: at its end, on the way up from an exception (out of memory is still no
  // reason to leave it behind), or in exit() where the window's toolkit calls it.
  UndoOnExit leave([&demo, keep = options->keep] { leaveDemoComputer(*demo, keep); });
  const std::vector<std::string> labels =
      alignedLabels({tr("Demo computer:"), tr("Target volume:")});
  // Shown at once, also through a pipe: the window may stay open for long.
  std::cout << labels[0] << demo->root << '\n'
            << labels[1] << demo->targetVolume << '\n'
            << std::flush;
  options->host.target = demo->chosenVolume;
  options->host.searchRoots = {demo->root};
  const std::unique_ptr<RunLog> log = openRunLog(*options, std::cerr);

  const int status = runOnDemo(*options, *demo);
  leave.undo();
  if (interruption() != 0)
    return fail("demo", interruptionReason(), kExitSignalBase + interruption());
  return status;
}

}  // namespace host
