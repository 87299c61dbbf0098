#include "host/automation/script_session.h"

#include "host/automation/script_ui.h"
#include "host/session/exit_status.h"
#include "host/session/hand_off_answer.h"
#include "host/session/json_text.h"

namespace host {
namespace {

using nlohmann::ordered_json;
using Kind = ScriptCommand::Kind;
using Step = Wizard::Step;

const char* stepName(Step step) {
  switch (step) {
    case Step::kIntroduction:
      return "the introduction";
    case Step::kPane:
      return "the pane";
    case Step::kSummary:
      return "the summary";
    case Step::kFinished:
      return "the end";
  }
  return "";
}

}  // namespace

int ScriptSession::endStatus() const {
  return opened_.session ? opened_.session->wizard().endStatus() : kExitCancelled;
}

ordered_json ScriptSession::tooLong(const std::string& start) {
  return state(start + "...", "line longer than " + std::to_string(kMaxLineBytes) + " bytes",
               nullptr);
}

ordered_json ScriptSession::answer(const std::string& line, bool& quit) {
  const ScriptLine parsed = parseScriptLine(line);
  ordered_json result = nullptr;
  std::optional<std::string> error;
  if (const auto* command = std::get_if<ScriptCommand>(&parsed)) {
    quit = command->kind == Kind::kQuit;
    error = perform(*command, result);
  } else if (const auto* failure = std::get_if<ScriptError>(&parsed)) {
    error = failure->message;
  } else {
    error = "no command";
  }
  return state(line, error, result);
}

std::optional<std::string> ScriptSession::perform(const ScriptCommand& command,
                                                  ordered_json& result) {
  PaneHost& host = opened_.session->host();
  Wizard& wizard = opened_.session->wizard();
  switch (command.kind) {
    case Kind::kTitle:
      result = wizard.refreshPaneTitle();
      titled_ = true;
      break;
    case Kind::kEnter:
    case Kind::kEnterNoWait:
      if (std::optional<std::string> problem = enter(command.direction)) return problem;
      if (command.kind == Kind::kEnter) host.waitWhileGathering();
      break;
    case Kind::kWait:
      host.waitWhileGathering();
      break;
    case Kind::kChoose:
      if (!controls_.comboBox.userChoose(command.index)) {
        return "no entry " + std::to_string(command.index);
      }
      host.comboBoxAction();
      break;
    case Kind::kType:
      controls_.comboBox.userType(command.argument.value_or(""));
      host.comboBoxAction();
      break;
    case Kind::kBrowse:
      openPanels_.answerNext(command.argument);
      host.browseButtonAction();
      break;
    case Kind::kForward:
    case Kind::kBack:
      if (wizard.step() != Step::kPane) {
        return std::string("the pane is not shown: the step is ") + stepName(wizard.step());
      }
      if (command.kind == Kind::kBack) {
        result = wizard.goBack();
        break;
      }
      if (wizard.forwardWaitsForPass()) host.waitWhileGathering();
      result = wizard.goForward();
      break;
    case Kind::kTarget:
      if (std::optional<std::string> problem = wizard.setDestination(command.argument)) {
        return "target: " + *problem;
      }
      break;
    case Kind::kState:
    case Kind::kQuit:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> ScriptSession::enter(std::int32_t direction) {
  Wizard& wizard = opened_.session->wizard();
  const Step from = direction == 0 ? Step::kIntroduction : Step::kSummary;
  if (wizard.step() != from) {
    return std::string(direction == 0 ? "enter" : "enter back") + " comes from " + stepName(from) +
           ", and the step is " + stepName(wizard.step());
  }
  titled_ = true;
  if (direction == 0) {
    wizard.goForward();
  } else {
    wizard.goBack();
  }
  return std::nullopt;
}

ordered_json ScriptSession::state(const std::string& line, const std::optional<std::string>& error,
                                  const ordered_json& result) {
  PaneHost& host = opened_.session->host();
  const Wizard& wizard = opened_.session->wizard();
  ordered_json answer;
  answer["cmd"] = line;
  answer["ok"] = !error;
  if (error) answer["error"] = *error;
  answer["result"] = result;
  answer["title"] = titled_ ? ordered_json(wizard.paneTitle()) : ordered_json(nullptr);
  answer["browseTitle"] = orNull(controls_.button.title());
  answer["items"] = controls_.comboBox.items();
  answer["selected"] = controls_.comboBox.indexOfSelectedItem();
  answer["folders"] = host.installationFolders();
  answer["comboText"] = controls_.comboBox.stringValue();
  answer["tooltip"] = orNull(controls_.comboBox.toolTip());
  answer["pathText"] = controls_.pathCell.title();
  answer["ppath"] = orNull(wizard.chosenFolder());
  // One reading, so that the link and the verdict are about the same link.
  const finder::HandOffAnswer handOff = wizard.handOffAnswer();
  answer["link"] = orNull(handOff.shownTarget);
  answer["resolve"] = handOffAnswerJson(handOff);
  answer["gathering"] = host.gathering();
  answer["queryStarts"] = host.queryStarts();
  ordered_json alerts = ordered_json::array();
  for (const ShownAlert& alert : alerts_.takeAlerts()) {
    alerts.push_back(
        {{"title", alert.title}, {"message", alert.message}, {"buttons", alert.buttons}});
  }
  answer["alerts"] = std::move(alerts);
  answer["log"] = host.takeLogLines();
  return answer;
}

}  // namespace host
