// installpane strings [--bundle PATH]: the pane's eight texts in the user's language.
#include <iostream>
#include <nlohmann/json.hpp>

#include "host/automation/script_dialogs.h"
#include "host/commands/pane_commands.h"
#include "host/commands/pane_strings.h"
#include "host/commands/usage_error.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "host/session/session.h"

namespace host {

int stringsCommand(std::span<const std::string> args) {
  std::string bundlePath = defaultPaneBundlePath();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--bundle")
      return usageError("strings: " + fill(tr("unknown argument %s"), {jsonText(args[i])}));
    if (i + 1 == args.size() || args[i + 1].empty()) {
      return usageError("strings: " + fill(tr("%s needs a value"), {"--bundle"}));
    }
    bundlePath = args[++i];
  }
  // The pane itself gives its texts; it is created as for a run, and never entered.
  RecordingAlertPanel alerts;
  ScriptedOpenPanels openPanels;
  ModelControls controls;
  const Session::Opened opened = Session::open({.target = std::nullopt, .bundlePath = bundlePath},
                                               controls.view(alerts, openPanels));
  if (!opened.session) {
    std::cerr << opened.error << '\n';
    return 2;
  }
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& [key, text] : paneStrings(opened.session->host().pane())) texts[key] = text;
  std::cout << jsonLine(texts) << '\n';
  return 0;
}

}  // namespace host
