#include "host/commands/run_options.h"

#include <unistd.h>

#include "host/commands/usage_error.h"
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

std::optional<RunOptions> parseRunOptions(const std::string& command,
                                          std::span<const std::string> args, RunFlags flags,
                                          std::string& error) {
  RunOptions options;
  options.host.searchRoots.clear();
  options.host.bundlePath = defaultPaneBundlePath();
  options.ui = ::isatty(STDIN_FILENO) == 1 ? "terminal" : "script";
  const std::string prefix = command + ": ";

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // These commands take no operands; "--" is allowed, as for every command.
    if (flag == "--") continue;
    if (flag == "--keep" && flags.keep) {
      options.keep = true;
      continue;
    }
    const bool known = flag == "--bundle" || flag == "--ui" || flag == "--log" ||
                       (flag == "--target" && flags.target) ||
                       (flag == "--search-root" && flags.searchRoots);
    if (!known) {
      error = prefix + fill(tr("unknown argument %s"), {jsonText(flag)});
      return std::nullopt;
    }
    if (i + 1 == args.size() || args[i + 1].empty()) {
      // TRANSLATORS: %s is an option of the command line, such as --target.
      error = prefix + fill(tr("%s needs a value"), {flag});
      return std::nullopt;
    }
    const std::string& value = args[++i];
    std::string problem;
    const auto notAFolder = [&] {
      error = prefix + flag + " " + jsonText(value) + ": " + tr(problem.c_str());
      return std::nullopt;
    };
    if (flag == "--bundle") {
      options.host.bundlePath = value;
    } else if (flag == "--target") {
      // The pane sees the volume's folder as one canonical path, and never makes it.
      options.host.target = canonicalFolder(value, problem);
      if (!options.host.target) return notAFolder();
    } else if (flag == "--search-root") {
      // A search of nothing would look like a computer with no copies installed. The search
      // follows no link, not even at a root, so a root the user names through one is resolved here.
      const std::optional<ChosenVolume> root = canonicalFolder(value, problem);
      if (!root) return notAFolder();
      options.host.searchRoots.push_back(root->path);
    } else if (flag == "--log") {
      options.log = value;
    } else {
      options.ui = value;
      bool found = false;
      for (const UiEntry& entry : userInterfaces()) found = found || entry.name == value;
      if (!found) {
        error = prefix + fill(tr("no user interface called %s"), {jsonText(value)});
        return std::nullopt;
      }
    }
  }
  if (options.host.searchRoots.empty()) options.host.searchRoots.push_back("/");
  return options;
}

}  // namespace host
