// installpane strings: the pane's eight texts in the user's language.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "host/automation/script_dialogs.h"
#include "host/commands/pane_commands.h"
#include "host/commands/pane_option.h"
#include "host/commands/pane_strings.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "host/session/session.h"

namespace host {

int stringsCommand(const Arguments& args) {
  const std::optional<ChosenPane> pane = chosenPane("strings", args);
  if (!pane) return kExitUsage;
  // The pane itself gives its texts; it is created as for a run, and never entered.
  const Session::Opened opened = Session::open({.command = "strings",
                                                .target = std::nullopt,
                                                .bundlePath = pane->bundlePath,
                                                .paneClass = pane->className},
                                               std::make_unique<ScriptParts>());
  if (!opened.session) return fail("strings", opened.error);
  nlohmann::ordered_json texts = nlohmann::ordered_json::object();
  for (const auto& [key, text] : paneStrings(opened.session->pane())) texts[key] = text;
  writeJsonLine(std::cout, texts);
  return kExitFinished;
}

}  // namespace host
