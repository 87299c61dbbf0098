#include "host/commands/run_options.h"

#include <unistd.h>

#include "host/commands/command_failure.h"
#include "host/commands/user_interfaces.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "host/session/target_volume.h"

namespace host {

std::unique_ptr<RunLog> openRunLog(RunOptions& options, std::ostream& err) {
  const bool interactive = options.ui == "terminal" && ::isatty(STDIN_FILENO) == 1;
  auto log = std::make_unique<RunLog>(options.log, interactive, err);
  options.host.log = &log->stream();
  options.host.logPath = log->path();
  return log;
}

std::optional<RunOptions> parseRunOptions(std::string_view command, const Arguments& args) {
  RunOptions options;
  options.host.searchRoots.clear();
  options.host.bundlePath = args.value("--bundle").value_or(defaultPaneBundlePath());
  options.ui = args.value("--ui").value_or(::isatty(STDIN_FILENO) == 1 ? "terminal" : "script");
  options.keep = args.has("--keep");
  options.log = args.value("--log");
  bool found = false;
  for (const UiEntry& entry : userInterfaces()) found = found || entry.name == options.ui;
  if (!found) {
    fail(command, fill(tr("no user interface called %s"), {jsonText(options.ui)}));
    return std::nullopt;
  }
  // Refused here, before a demo builds its computer; the terminal interface checks again itself.
  if (options.ui == "terminal" && ::isatty(STDIN_FILENO) == 0) {
    fail(command, tr("--ui terminal needs a terminal on standard input; --ui script reads commands "
                     "from lines"));
    return std::nullopt;
  }
  std::string problem;
  const auto notAFolder = [&](std::string_view option, const std::string& value) {
    fail(command, std::string(option) + " " + jsonText(value) + ": " + tr(problem.c_str()));
    return std::nullopt;
  };
  if (const std::optional<std::string> target = args.value("--target")) {
    // The pane sees the volume's folder as one canonical path, and never makes it.
    options.host.target = canonicalFolder(*target, problem);
    if (!options.host.target) return notAFolder("--target", *target);
  }
  for (const std::string& value : args.values("--search-root")) {
    // A search of nothing would look like a computer with no copies installed. The search
    // follows no link, not even at a root, so a root the user names through one is resolved here.
    const std::optional<ChosenVolume> root = canonicalFolder(value, problem);
    if (!root) return notAFolder("--search-root", value);
    options.host.searchRoots.push_back(root->path);
  }
  if (options.host.searchRoots.empty()) options.host.searchRoots.push_back("/");
  return options;
}

}  // namespace host
