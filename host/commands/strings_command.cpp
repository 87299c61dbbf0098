// installpane strings: the pane's eight texts in the user's language.
#include <iostream>
#include <nlohmann/json.hpp>

#include "host/automation/script_dialogs.h"
#include "host/commands/pane_commands.h"
#include "host/commands/pane_strings.h"
#include "host/session/control_models.h"
#include "host/session/exit_status.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_host.h"
#include "host/session/pane_plugin.h"

namespace host {

int stringsCommand(const Arguments& args) {
  const std::string bundlePath = args.value("--bundle").value_or(defaultPaneBundlePath());
  // The pane itself gives its texts; it is created as for a run, and never entered.
  RecordingAlertPanel alerts;
  ScriptedOpenPanels openPanels;
  ComboBoxModel comboBox;
  ButtonModel button;
  TextCellModel pathCell;
  const PaneHost::Opened opened = PaneHost::open({.target = std::nullopt, .bundlePath = bundlePath},
                                                 {alerts, openPanels, comboBox, button, pathCell});
  if (!opened.host) {
    std::cerr << opened.error << '\n';
    return kExitUsage;
  }
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& [key, text] : paneStrings(opened.host->pane())) texts[key] = text;
  std::cout << jsonLine(texts) << '\n';
  return kExitFinished;
}

}  // namespace host
