#include "host/automation/script_ui.h"

#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "host/automation/script_dialogs.h"
#include "host/automation/script_parser.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/hand_off_answer.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"
#include "host/session/session.h"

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

class ScriptSession {
 public:
  explicit ScriptSession(const PaneHostOptions& options)
      : opened_(Session::open(options, controls_.view(alerts_, openPanels_))) {}

  const std::string& openError() const { return opened_.error; }
  bool opened() const { return opened_.session != nullptr; }
  // Whether the pane was left forward, to the summary or past it.
  bool onSummary() const {
    if (!opened_.session) return false;
    const Step step = opened_.session->wizard().step();
    return step == Step::kSummary || step == Step::kFinished;
  }

  // The answer to a line longer than kMaxLineBytes, of which only its start was kept.
  ordered_json tooLong(const std::string& start) {
    return state(start + "...", "line longer than " + std::to_string(kMaxLineBytes) + " bytes",
                 nullptr);
  }

  // The answer to one line; quit set when the line asks to end the run.
  ordered_json answer(const std::string& line, bool& quit) {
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

 private:
  // Carries the command out through the same wizard as the other user interfaces; an error text
  // when it cannot be.
  std::optional<std::string> perform(const ScriptCommand& command, ordered_json& result) {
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

  // Forward from the introduction, back from the summary, as the wizard enters the pane.
  std::optional<std::string> enter(std::int32_t direction) {
    Wizard& wizard = opened_.session->wizard();
    const Step from = direction == 0 ? Step::kIntroduction : Step::kSummary;
    if (wizard.step() != from) {
      return std::string(direction == 0 ? "enter" : "enter back") + " comes from " +
             stepName(from) + ", and the step is " + stepName(wizard.step());
    }
    titled_ = true;
    if (direction == 0) {
      wizard.goForward();
    } else {
      wizard.goBack();
    }
    return std::nullopt;
  }

  ordered_json state(const std::string& line, const std::optional<std::string>& error,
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

  RecordingAlertPanel alerts_;
  ScriptedOpenPanels openPanels_;
  ModelControls controls_;
  Session::Opened opened_;
  bool titled_ = false;  // the host has asked the pane for its title
};

enum class LineRead { kLine, kTooLong, kEnd };

// The next line of in without its newline, or as much of it as kMaxLineBytes allows when it is
// longer: the rest is read and dropped, so a line of any length costs no more memory than that.
LineRead readLine(std::istream& in, std::string& text) {
  text.clear();
  std::streambuf& input = *in.rdbuf();
  bool any = false;
  bool tooLong = false;
  for (int c = input.sbumpc(); c != std::char_traits<char>::eof(); c = input.sbumpc()) {
    any = true;
    if (c == '\n') return tooLong ? LineRead::kTooLong : LineRead::kLine;
    if (text.size() < kMaxLineBytes) {
      text.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (!any) return LineRead::kEnd;
  return tooLong ? LineRead::kTooLong : LineRead::kLine;
}

std::string line(const ordered_json& answer) {
  // Paths and typed text need not be UTF-8; such bytes are kept, and never end the run.
  return jsonLine(answer);
}

}  // namespace

int runScriptUi(const PaneHostOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err, bool echoCommands) {
  ScriptSession session(options);
  if (!session.opened()) return fail(err, options.command, session.openError());
  const WatchInterruptions watch;
  std::string text;
  bool quit = false;
  for (LineRead read = readLine(in, text); read != LineRead::kEnd && !interruption();
       read = readLine(in, text)) {
    if (read == LineRead::kTooLong) {
      // Its start is enough for the person reading the answer to tell which line it was.
      out << line(session.tooLong(text.substr(0, 64))) << std::endl;
    } else if (!std::holds_alternative<BlankLine>(parseScriptLine(text))) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (echoCommands) out << "> " << text << '\n';
      out << line(session.answer(text, quit)) << std::endl;
    }
    if (!out || quit) break;
  }
  // A reader that went away fails the write with SIGPIPE, which says more than the failure.
  if (interruption()) return kExitSignalBase + interruption();
  if (!out) return kExitOutputFailed;
  // Input that ends before the pane was left forward has handed nothing off: a cancellation, as
  // quit there is.
  return session.onSummary() ? kExitFinished : kExitCancelled;
}

}  // namespace host
