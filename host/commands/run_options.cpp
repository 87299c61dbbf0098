#include "host/commands/run_options.h"

#include <unistd.h>

#include "host/commands/options.h"
#include "host/commands/pane_option.h"
#include "host/session/failure.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "host/session/target_volume.h"

namespace host {

std::unique_ptr<RunLog> openRunLog(RunOptions& options, std::ostream& err) {
  const bool interactive = options.ui->name == "terminal" && ::isatty(STDIN_FILENO) == 1;
  auto log = std::make_unique<RunLog>(options.log, interactive);
  if (!log->problem().empty()) err << problemLine(options.host.command, log->problem()) << '\n';
  options.host.log = &log->stream();
  options.host.logPath = log->path();
  options.host.logOnScreen = log->onScreen();
  return log;
}

std::optional<RunOptions> parseRunOptions(std::string_view command, const Arguments& args) {
  RunOptions options;
  options.host.searchRoots.clear();
  const std::optional<ChosenPane> pane = chosenPane(command, args);
  if (!pane) return std::nullopt;
  options.host.bundlePath = pane->bundlePath;
  options.host.paneClass = pane->className;
  const std::string ui =
      args.value(kUi).value_or(::isatty(STDIN_FILENO) == 1 ? "terminal" : "script");
  options.keep = args.has(kKeep);
  options.log = args.value(kLog);
  options.host.command = command;
  options.ui = userInterfaceNamed(ui);
  // The table takes only the interfaces' names: this is a table out of step with them.
  if (!options.ui) {
    fail(command, fill(tr(kUi.refusal), {jsonText(ui)}));
    return std::nullopt;
  }
  if (options.ui->prepare) {
    if (const std::optional<std::string> why = options.ui->prepare()) {
      fail(command, *why);
      return std::nullopt;
    }
  }
  std::string problem;
  const auto notAFolder = [&](std::string_view option, const std::string& value) {
    fail(command, std::string(option) + " " + jsonText(value) + ": " + tr(problem.c_str()));
    return std::nullopt;
  };
  if (const std::optional<std::string> target = args.value(kRunTarget)) {
    // The pane sees the volume's folder as one canonical path, and never makes it.
    options.host.target = canonicalFolder(*target, problem);
    if (!options.host.target) return notAFolder(kRunTarget.name, *target);
  }
  for (const std::string& value : args.values(kSearchRoot)) {
    // A search of nothing would look like a computer with no copies installed. The search
    // follows no link, not even at a root, so a root the user names through one is resolved here.
    const std::optional<ChosenVolume> root = canonicalFolder(value, problem);
    if (!root) return notAFolder(kSearchRoot.name, value);
    options.host.searchRoots.push_back(root->path);
  }
  if (options.host.searchRoots.empty()) options.host.searchRoots.push_back("/");
  return options;
}

}  // namespace host
