#include "host/commands/run_options.h"

#include <unistd.h>

#include "host/commands/options.h"
#include "host/commands/pane_option.h"
#include "host/session/destination.h"
#include "host/session/failure.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"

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
  const auto notAFolder = [&](std::string_view option, const std::string& value,
                              const FolderRefusal& refusal) {
    fail(command, std::string(option) + " " + refusedFolderText(value, refusal));
    return std::nullopt;
  };
  // The pane sees the volume's folder as one canonical path, and never makes it.
  const std::optional<std::string> target = args.value(kRunTarget);
  NamedFolder volume = namedVolume(target);
  if (volume.refusal) return notAFolder(kRunTarget.name, *target, *volume.refusal);
  options.host.target = std::move(volume.folder);
  for (const std::string& value : args.values(kSearchRoot)) {
    // A search of nothing would look like a computer with no copies installed. The search
    // follows no link, not even at a root, so a root the user names through one is resolved here.
    const NamedFolder root = namedFolder(value);
    if (root.refusal) return notAFolder(kSearchRoot.name, value, *root.refusal);
    options.host.searchRoots.push_back(root.folder->path);
  }
  if (options.host.searchRoots.empty()) options.host.searchRoots.push_back("/");
  return options;
}

}  // namespace host
