// The automation interface's session: the pane and the wizard with the automation's controls and
// dialogs, and the answer to each command line, carried out through the wizard.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/automation/script_dialogs.h"
#include "host/automation/script_parser.h"
#include "host/session/session.h"

namespace host {

class ScriptSession {
 public:
  explicit ScriptSession(const PaneHostOptions& options)
      : opened_(Session::open(options, controls_.view(alerts_, openPanels_))) {}

  const std::string& openError() const { return opened_.error; }
  bool isOpen() const { return opened_.session != nullptr; }
  // The status of a run whose input ends now (Wizard::endStatus).
  int endStatus() const;

  // The answer to a line longer than kMaxLineBytes, of which only its start was kept.
  nlohmann::ordered_json tooLong(const std::string& start);

  // The answer to one line; quit set when the line asks to end the run.
  nlohmann::ordered_json answer(const std::string& line, bool& quit);

 private:
  // Carries the command out through the same wizard as the other user interfaces; an error text
  // when it cannot be.
  std::optional<std::string> perform(const ScriptCommand& command, nlohmann::ordered_json& result);
  // Forward from the introduction, back from the summary, as the wizard enters the pane.
  std::optional<std::string> enter(std::int32_t direction);
  // The state after the line: its error or result, the pane's controls, the summary's link and
  // verdict, the alerts shown and the log's lines since the last answer.
  nlohmann::ordered_json state(const std::string& line, const std::optional<std::string>& error,
                               const nlohmann::ordered_json& result);

  RecordingAlertPanel alerts_;
  ScriptedOpenPanels openPanels_;
  ModelControls controls_;
  Session::Opened opened_;
  bool titled_ = false;  // the host has asked the pane for its title
};

}  // namespace host
