// The automation interface's session: the run opened with the automation's parts, and the answer
// to each command line, carried out through the session.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/automation/script_dialogs.h"
#include "host/automation/script_parser.h"
#include "host/session/session.h"

namespace host {

class ScriptSession {
 public:
  explicit ScriptSession(const SessionOptions& options)
      : opened_(Session::open(options, std::make_unique<ScriptParts>())) {}

  const std::string& openError() const { return opened_.error; }
  bool isOpen() const { return opened_.session != nullptr; }
  // The status of a run whose input ends now (Session::endStatus).
  int endStatus() const;

  // The answer to a line longer than kMaxLineBytes, of which only its start was kept.
  nlohmann::ordered_json tooLong(const std::string& start);

  // The answer to one line; quit set when the line asks to end the run.
  nlohmann::ordered_json answer(const std::string& line, bool& quit);

 private:
  // Carries the command out through the session, as the other drivers do; an error text when it
  // cannot be.
  std::optional<std::string> perform(const ScriptCommand& command, nlohmann::ordered_json& result);
  // Forward from the introduction, back from the summary, as the session enters the pane.
  std::optional<std::string> enter(std::int32_t direction);
  // The state after the line: its error or result, the pane's controls, the summary's link and
  // verdict, the alerts shown and the log's lines since the last answer.
  nlohmann::ordered_json state(const std::string& line, const std::optional<std::string>& error,
                               const nlohmann::ordered_json& result);

  Session& session() { return *opened_.session; }
  ScriptParts& parts() { return opened_.session->parts<ScriptParts>(); }

  Session::Opened opened_;
  bool titled_ = false;  // the host has asked the pane for its title
};

}  // namespace host
