/*
 * Carries parsed commands out on the session and reports what became of them. answer parses a
 * line, perform acts on it, and state builds the JSON object, with the same fields whether the
 * command worked or not, apart from "error". Apart from endStatus, these methods need an open
 * session, because session() and parts() dereference it unchecked. state also takes the pending
 * alerts and log lines, so it must run once per answer.
 */
#include "host/automation/script_session.h"

#include "host/automation/script_ui.h"
#include "host/session/exit_status.h"
#include "host/session/hand_off_answer.h"
#include "host/session/json_text.h"

namespace host {
namespace {

using nlohmann::ordered_json;
using Kind = ScriptCommand::Kind;
using Step = Session::Step;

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
  // A session that did not open has no status of its own and counts as cancelled.
  return opened_.session ? opened_.session->endStatus() : kExitCancelled;
}

ordered_json ScriptSession::tooLong(const std::string& start) {
  // The line is neither parsed nor carried out, but its answer still takes the alerts and log
  // lines waiting.
  return state(start + "...", "line longer than " + std::to_string(kMaxLineBytes) + " bytes",
               nullptr);
}

ordered_json ScriptSession::answer(const std::string& line, bool& quit) {
  const ScriptLine parsed = parseScriptLine(line);
  ordered_json result = nullptr;
  std::optional<std::string> error;
  if (const auto* command = std::get_if<ScriptCommand>(&parsed)) {
    // Written only for a parsed command; on an error or a blank line quit keeps the caller's
    // value, so it must start as false.
    quit = command->kind == Kind::kQuit;
    error = perform(*command, result);
  } else if (const auto* failure = std::get_if<ScriptError>(&parsed)) {
    error = failure->message;
  } else {
    error = "no command";
  }
  return state(line, error, result);
}

// result stays null unless the command has a value to give: title, forward and back do. An empty
// return means the command was carried out.
std::optional<std::string> ScriptSession::perform(const ScriptCommand& command,
                                                  ordered_json& result) {
  switch (command.kind) {
    case Kind::kTitle:
      result = session().refreshPaneTitle();
      titled_ = true;
      break;
    case Kind::kEnter:
    case Kind::kEnterNoWait:
      if (std::optional<std::string> problem = enter(command.direction)) return problem;
      // "enter-nowait" skips this wait, so its answer may describe a list still being gathered; a
      // later "wait" catches up.
      if (command.kind == Kind::kEnter) session().waitWhileGathering();
      break;
    case Kind::kWait:
      session().waitWhileGathering();
      break;
    case Kind::kChoose:
      if (!session().choose(command.index)) return "no entry " + std::to_string(command.index);
      break;
    case Kind::kType:
      session().type(command.argument.value_or(""));
      break;
    case Kind::kBrowse:
      // Must come before browse(), since openPanel copies the stored answer when it makes the
      // panel. A "browse" without a path also clears an earlier one.
      parts().answerNextPanel(command.argument);
      session().browse();
      break;
    case Kind::kForward:
    case Kind::kBack:
      // goBack also serves enter from the summary, so without this check "back" there would do the
      // work of "enter back".
      if (session().step() != Step::kPane) {
        return std::string("the pane is not shown: the step is ") + stepName(session().step());
      }
      if (command.kind == Kind::kBack) {
        result = session().goBack();
        break;
      }
      // A forward that does not move is no error: "ok" stays true and "result" is false.
      result = session().goForwardAfterPass() == Session::Forward::kMoved;
      break;
    case Kind::kTarget:
      if (std::optional<std::string> problem = session().setDestination(command.argument)) {
        return "target: " + *problem;
      }
      break;
    case Kind::kState:
    case Kind::kQuit:
      // Nothing to do: the state sent with every answer is the whole reply.
      break;
  }
  return std::nullopt;
}

std::optional<std::string> ScriptSession::enter(std::int32_t direction) {
  // For example, "enter" while on the pane gives "enter comes from the introduction, and the step
  // is the pane", and nothing moves.
  const Step from = direction == 0 ? Step::kIntroduction : Step::kSummary;
  if (session().step() != from) {
    return std::string(direction == 0 ? "enter" : "enter back") + " comes from " + stepName(from) +
           ", and the step is " + stepName(session().step());
  }
  // Entering counts as asking for the title, so answers show it from here on even without a
  // "title" command.
  titled_ = true;
  if (direction == 0) {
    session().goForward();
  } else {
    session().goBack();
  }
  return std::nullopt;
}

ordered_json ScriptSession::state(const std::string& line, const std::optional<std::string>& error,
                                  const ordered_json& result) {
  const ModelControls& controls = parts().controls;
  // Read once, so that the names, the selection and the folders in one answer belong to the same
  // list.
  const InstallationList list = session().list();
  ordered_json answer;
  answer["cmd"] = line;
  answer["ok"] = !error;
  if (error) answer["error"] = *error;
  answer["result"] = result;
  // Null until titled_ is set, which tells a title not yet asked for from an empty one.
  answer["title"] = titled_ ? ordered_json(session().paneTitle()) : ordered_json(nullptr);
  answer["browseTitle"] = orNull(controls.button.title());
  answer["items"] = list.names;
  answer["selected"] = list.selected;
  answer["folders"] = list.folders;
  answer["comboText"] = controls.comboBox.stringValue();
  answer["tooltip"] = orNull(controls.comboBox.toolTip());
  answer["pathText"] = controls.pathCell.title();
  answer["ppath"] = orNull(session().chosenFolder());
  // One reading, so that the link and the verdict are about the same link.
  const finder::HandOffAnswer handOff = session().handOffAnswer();
  answer["link"] = orNull(handOff.shownTarget);
  answer["resolve"] = handOffAnswerJson(handOff);
  answer["gathering"] = session().progress().gathering;
  answer["queryStarts"] = session().queryStarts();
  ordered_json alerts = ordered_json::array();
  // Taking the alerts empties the record, so each appears in one answer only.
  for (const ShownAlert& alert : parts().alerts.takeAlerts()) {
    alerts.push_back(
        {{"title", alert.title}, {"message", alert.message}, {"buttons", alert.buttons}});
  }
  answer["alerts"] = std::move(alerts);
  answer["log"] = session().takeLogLines();
  return answer;
}

}  // namespace host
