// installpane demo: the pane on a demo computer made for the occasion, removed again at the end
// unless kept.
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "host/automation/script_ui.h"
#include "host/commands/demo_computer.h"
#include "host/commands/pane_commands.h"
#include "host/commands/run_options.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/messages.h"
#include "host/session/program_files.h"
#include "host/terminal/terminal_text.h"
#include "platform/linux/user_account.h"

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

// text as one word of a POSIX shell, quoted only where it has to be.
std::string shellWord(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789_./-+=:,@%") == std::string::npos;
  if (plain) return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The rest of the road, once the hand-off stands: the post-install step that would put a plug-in
// into the chosen copy, run by root for the person who ran the wizard when that is not root.
void showPostInstall(const DemoComputer& demo, bool kept) {
  std::string command =
      shellWord(programPath()) + " place --target " + shellWord(demo.targetVolume);
  if (const uid_t user = ::geteuid(); user != 0) {
    const std::optional<platform::UserAccount> person = platform::accountOf(user);
    command =
        "sudo " + command + " --user " + (person ? shellWord(person->name) : std::to_string(user));
  }
  command += " --into Plug-Ins -- PLUGIN";
  std::cout << tr("To put a plug-in into the chosen copy, as a package's post-install step would:")
            << "\n  " << command << '\n';
  if (!kept)
    std::cout << tr("(This demo computer goes now; with --keep it stays to try that.)") << '\n';
  std::cout << std::flush;
}

int runOnDemo(const RunOptions& options, const DemoComputer& demo) {
  if (options.ui->name == "script") {
    std::cout << tr("No terminal: a short tour of the pane, each command with its answer.") << '\n';
    std::istringstream commands(tour(demo));
    return runScriptUi(options.host, commands, std::cout, std::cerr, /*echoCommands=*/true);
  }
  return options.ui->run(options.host);
}

}  // namespace

// Takes the demo computer away, or says where it stays.
void leaveDemoComputer(const DemoComputer& demo, bool keep) {
  if (keep) {
    const std::string sentence = fill(tr("The demo computer stays in %s"), {demo.root});
    const bool onTerminal = ::isatty(STDOUT_FILENO) == 1;
    std::string kept;
    for (const std::string& line : onTerminal ? wrapText(sentence, terminalColumns(), {demo.root})
                                              : std::vector<std::string>{sentence})
      kept += line + '\n';
    // Where the output has gone (a closed pipe), the user still learns where it is.
    if (!(std::cout << kept << std::flush)) std::cerr << kept;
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
  // Shown at once, also through a pipe: the window may stay open for long. On a terminal each
  // path is whole, to be copied; elsewhere a line is a line, for whatever reads it.
  const bool onTerminal = ::isatty(STDOUT_FILENO) == 1;
  for (const auto& [label, path] :
       {std::pair{labels[0], demo->root}, std::pair{labels[1], demo->targetVolume}}) {
    for (const std::string& line : onTerminal ? labelledPath(label, path, terminalColumns())
                                              : std::vector<std::string>{label + path})
      std::cout << line << '\n';
  }
  std::cout << std::flush;
  options->host.target = demo->chosenVolume;
  options->host.searchRoots = {demo->root};
  const std::unique_ptr<RunLog> log = openRunLog(*options, std::cerr);

  const int status = runOnDemo(*options, *demo);
  if (status == kExitFinished && interruption() == 0) showPostInstall(*demo, options->keep);
  leave.undo();
  if (interruption() != 0)
    return fail("demo", interruptionReason(), kExitSignalBase + interruption());
  return status;
}

}  // namespace host
