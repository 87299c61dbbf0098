/*
 * Turns the arguments of the commands that run the pane into RunOptions, and holds the table of
 * user interfaces they can name. parseRunOptions fills in defaults, then lets the arguments
 * replace them, checking --ui against userInterfaces. openRunLog comes after it, since it reads
 * the chosen interface and log and puts the log's stream into the host options.
 */
#include "host/run_options.h"

#include <unistd.h>

#include <iostream>

#include "host/gui_module.h"
#include "host/messages.h"
#include "host/pane_plugin.h"
#include "host/script_ui.h"
#include "host/terminal_ui.h"
#include "host/usage.h"
#include "host/wizard.h"

namespace host {

// Made on the first call and kept until the program ends, so the reference stays valid. The parser
// checks --ui against this list, so a new row is accepted there at once.
const std::vector<UiEntry>& userInterfaces() {
  static const std::vector<UiEntry> kInterfaces = {
      {"terminal",
       [](const PaneHostOptions& options) { return runTerminalUi(options, std::cerr); }},
      {"script",
       [](const PaneHostOptions& options) {
         return runScriptUi(options, std::cin, std::cout, std::cerr);
       }},
      {"gui", [](const PaneHostOptions& options) { return runGuiModule(options, std::cerr); }},
  };
  return kInterfaces;
}

// options.host.log points into the returned RunLog: the caller must keep that object for as long
// as the options are in use.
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
  // Emptied so that roots given with --search-root replace the default; "/" is put back at the end
  // if none came.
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
    // An option that the command's flags do not allow is reported as unknown, like a misspelt one.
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
    // The next argument is taken whatever it looks like: "--log --keep" logs to a file named
    // "--keep". When --bundle, --target, --log or --ui is repeated, the last value wins.
    const std::string& value = args[++i];
    if (flag == "--bundle") {
      options.host.bundlePath = value;
    } else if (flag == "--target") {
      // The pane sees the volume's folder as one canonical path, and never makes it.
      std::string problem;
      options.host.target = canonicalFolder(value, problem);
      if (!options.host.target) {
        error = prefix + "--target " + jsonText(value) + ": " + tr(problem.c_str());
        return std::nullopt;
      }
    } else if (flag == "--search-root") {
      options.host.searchRoots.push_back(value);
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
