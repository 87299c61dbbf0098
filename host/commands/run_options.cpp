#include "host/commands/run_options.h"

#include <unistd.h>

#include <algorithm>

#include "host/commands/user_interfaces.h"
#include "host/session/destination.h"
#include "host/session/failure.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"

namespace host {

std::unique_ptr<RunLog> openRunLog(RunOptions& options, std::ostream& err) {
  const bool interactive = options.ui == "terminal" && ::isatty(STDIN_FILENO) == 1;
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
  options.host.bundlePath = args.value("--bundle").value_or(defaultPaneBundlePath());
  options.ui = args.value("--ui").value_or(::isatty(STDIN_FILENO) == 1 ? "terminal" : "script");
  options.keep = args.has("--keep");
  options.log = args.value("--log");
  options.host.command = command;
  const std::vector<UiEntry>& interfaces = userInterfaces();
  const auto entry = std::find_if(interfaces.begin(), interfaces.end(),
                                  [&](const UiEntry& e) { return e.name == options.ui; });
  if (entry == interfaces.end()) {
    fail(command, fill(tr("no user interface called %s"), {jsonText(options.ui)}));
    return std::nullopt;
  }
  if (entry->prepare) {
    if (const std::optional<std::string> why = entry->prepare()) {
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
  const std::optional<std::string> target = args.value("--target");
  NamedFolder volume = namedVolume(target);
  if (volume.refusal) return notAFolder("--target", *target, *volume.refusal);
  options.host.target = std::move(volume.folder);
  for (const std::string& value : args.values("--search-root")) {
    // A search of nothing would look like a computer with no copies installed. The search
    // follows no link, not even at a root, so a root the user names through one is resolved here.
    const NamedFolder root = namedFolder(value);
    if (root.refusal) return notAFolder("--search-root", value, *root.refusal);
    options.host.searchRoots.push_back(root.folder->path);
  }
  if (options.host.searchRoots.empty()) options.host.searchRoots.push_back("/");
  return options;
}

}  // namespace host
