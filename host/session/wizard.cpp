/*
 * Moves an installation through introduction, pane, summary and finish, and answers what a user
 * interface shows on the way. goForward and goBack change step_, and both ask the pane before
 * leaving its step, so a refusal leaves the step as it was. The destination is stored in the
 * section's installer state and the chosen folder is read from its shared dictionary, so the
 * answers built on them follow the current values rather than copies kept here. The free functions
 * at the end turn answers and pane text into what is displayed.
 */
#include "host/session/wizard.h"

#include <unistd.h>

#include "finder/hand_off_location.h"
#include "host/session/destination.h"
#include "host/session/exit_status.h"
#include "host/session/messages.h"
#include "platform/text.h"

namespace host {
namespace {
constexpr std::int32_t kForward = 0;
constexpr std::int32_t kBackward = 1;
}  // namespace

Wizard::Wizard(platform::InstallerPane& pane, const finder::PaneProfile& paneProfile,
               HostSection& section, const platform::HandOffLinkReader& linkReader,
               std::function<bool()> passUnderWay, std::string logPath, bool logOnScreen)
    : pane_(pane),
      paneProfile_(paneProfile),
      section_(section),
      linkReader_(linkReader),
      passUnderWay_(std::move(passUnderWay)),
      logPath_(std::move(logPath)),
      logOnScreen_(logOnScreen) {}

std::string Wizard::stepTitle() const {
  switch (step_) {
    case Step::kIntroduction:
      return tr("Introduction");
    case Step::kPane:
      return paneTitle_;
    case Step::kSummary:
      return tr("Summary");
    case Step::kFinished:
      return tr("Finished");
  }
  // The switch has no default, so a compiler can warn when a new Step is left out; this return
  // serves only a value outside the enumeration.
  return {};
}

const std::string& Wizard::refreshPaneTitle() {
  // Kept as a copy, so stepTitle can be const and drawing the title again does not call the pane.
  paneTitle_ = pane_.title();
  return paneTitle_;
}

Wizard::Forward Wizard::goForward() {
  switch (step_) {
    case Step::kIntroduction:
      // The step changes before the pane is called, so code the pane runs on entry already finds
      // the wizard on kPane.
      step_ = Step::kPane;
      refreshPaneTitle();
      pane_.didEnterPane(kForward);
      return Forward::kMoved;
    case Step::kPane:
      // Tested before shouldExitPane, because a pane that agrees to a forward exit has made its
      // hand-off.
      if (forwardWaitsForPass()) return Forward::kWaiting;
      if (!pane_.shouldExitPane(kForward)) return Forward::kRefused;
      step_ = Step::kSummary;
      // Nothing resets this flag. After pane, summary and two steps back to the introduction,
      // quitting still gives kExitFinished.
      handedOff_ = true;
      return Forward::kMoved;
    case Step::kSummary:
      step_ = Step::kFinished;
      return Forward::kMoved;
    case Step::kFinished:
      return Forward::kRefused;
  }
  return Forward::kRefused;
}

int Wizard::endStatus() const {
  return step_ == Step::kFinished || handedOff_ ? kExitFinished : kExitCancelled;
}

bool Wizard::forwardWaitsForPass() const {
  // passUnderWay_ is tested before it is called, since calling an empty std::function throws;
  // without one, Continue never waits.
  return step_ == Step::kPane && passUnderWay_ && passUnderWay_();
}

bool Wizard::goBack() {
  switch (step_) {
    case Step::kPane:
      if (!pane_.shouldExitPane(kBackward)) return false;
      step_ = Step::kIntroduction;
      return true;
    case Step::kSummary:
      step_ = Step::kPane;
      refreshPaneTitle();
      pane_.didEnterPane(kBackward);
      return true;
    case Step::kIntroduction:
    case Step::kFinished:
      return false;
  }
  return false;
}

Wizard::DestinationChoice Wizard::findDestination(
    const std::optional<std::string>& targetVolumePath) {
  NamedFolder volume = namedVolume(targetVolumePath);
  if (volume.refusal) return {std::nullopt, refusalReason(*volume.refusal)};
  return {std::move(volume.folder), std::nullopt};
}

std::optional<std::string> Wizard::setDestination(std::optional<std::string> targetVolumePath) {
  if (step_ != Step::kIntroduction) return noTr("the destination changes only on the introduction");
  return setDestination(findDestination(targetVolumePath));
}

std::optional<std::string> Wizard::setDestination(DestinationChoice choice) {
  // Checked here as well, because a caller that has already found its folder, such as the
  // terminal's prompt, comes straight to this overload.
  if (step_ != Step::kIntroduction) return noTr("the destination changes only on the introduction");
  // Returned before the section is touched, so a refused choice leaves the earlier destination in
  // place.
  if (choice.problem) return choice.problem;
  section_.installerState().setTargetVolume(std::move(choice.folder));
  return std::nullopt;
}

std::string ownVolumeWarning() {
  return tr("The plug-in would go onto this computer's own volume.");
}

std::optional<std::string> Wizard::destination() const {
  return section_.installerState().targetVolumePath();
}

std::optional<std::string> Wizard::chosenFolder() const {
  return section_.sharedDictionary().valueForKey("PPATH");
}

std::string Wizard::closingLine() const {
  // Read once, so the folder tested is the folder printed.
  const std::optional<std::string> folder = chosenFolder();
  return folder ? fill(tr("The installation goes on with %s."), {*folder})
                : std::string(tr("The installation goes on without a folder."));
}

std::string Wizard::linkPathOnDestination() const {
  return finder::handOffLinkPath(finder::volumePrefix(destination()), pane_.className());
}

finder::HandOffAnswer Wizard::handOffAnswer() const {
  // The wizard runs as the person who chooses; their own hand-off is what they are shown.
  return finder::resolveHandOff(linkReader_, finder::volumePrefix(destination()), paneProfile_,
                                ::geteuid());
}

std::vector<Wizard::SummaryRow> Wizard::summary() const {
  using Kind = SummaryRow::Kind;
  // An absent value gets the words in absent and Kind::kAbsent, so a user interface can tell them
  // from a real path; an empty logPath_ is turned into no value for this.
  const auto path = [](const char* label, const std::optional<std::string>& value,
                       const char* absent) {
    return value ? SummaryRow{label, *value, Kind::kPath}
                 : SummaryRow{label, absent, Kind::kAbsent};
  };
  // One reading, so that where the link points and the verdict are about the same link.
  const finder::HandOffAnswer handOff = handOffAnswer();
  return {
      path(tr("Chosen folder:"), chosenFolder(), tr("(none)")),
      {tr("Hand-off link:"), linkPathOnDestination(), Kind::kPath},
      path(tr("Points to:"), handOff.shownTarget, tr("(no link)")),
      {tr("Checked by resolve:"), trustVerdict(handOff), Kind::kVerdict},
      path(tr("Log file:"), logPath_.empty() ? std::nullopt : std::optional(logPath_),
           logOnScreen_ ? tr("(none: its lines are shown on the screen)") : tr("(standard error)")),
  };
}

std::string trustVerdict(const finder::HandOffAnswer& answer) {
  // The reason stays as resolve gives it, a fixed text that scripts may match.
  return answer.trusted() ? tr("trusted") : fill(tr("not trusted: %s"), {*answer.reason});
}

std::string drawnPaneText(std::string_view text) {
  const std::string_view shown = platform::leadingCharacters(text, kLongestDrawnPaneText);
  // Equal byte lengths mean nothing was cut. A text of 1000 characters comes back whole; one of
  // 1200 comes back as its first 1000 and the ellipsis, 1001 in all.
  if (shown.size() == text.size()) return std::string(text);
  return std::string(shown) + "…";
}

}  // namespace host
