// The installer's steps around the pane, independent of how they are shown: an introduction (where
// the destination may change), the pane, and a summary. The session drives one for every driver.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/hand_off_trust.h"
#include "host/session/host_section.h"
#include "platform/installer_pane.h"

namespace host {

class Wizard {
 public:
  enum class Step { kIntroduction, kPane, kSummary, kFinished };

  // The pane is asked for its title when a user interface builds the step (refreshPaneTitle) and
  // each time the step is shown; paneProfile is its class and the application it serves, which
  // must outlive the wizard. linkReader reads the hand-off link back as the rest of the
  // installation does. passUnderWay tells whether a discovery pass is still gathering. logPath
  // is where the log's lines go, empty for standard error, or for the screen when logOnScreen.
  Wizard(platform::InstallerPane& pane, const finder::PaneProfile& paneProfile,
         HostSection& section, const platform::HandOffLinkReader& linkReader,
         std::function<bool()> passUnderWay, std::string logPath = {}, bool logOnScreen = false);

  Step step() const { return step_; }
  // The title of the current step; the pane's step shows the title the pane gave.
  std::string stepTitle() const;
  // The title the pane gave when last asked; empty before.
  const std::string& paneTitle() const { return paneTitle_; }
  // Asks the pane for its title again, as a host does when it rebuilds the step.
  const std::string& refreshPaneTitle();

  // What Continue did: moved to the next step; waited, for the pass under way, on the pane's
  // step; or was refused, by the pane or past the last step.
  enum class Forward { kMoved, kWaiting, kRefused };
  // Continue. From the introduction it enters the pane; from the pane it leaves forward when the
  // pane lets it; from the summary it finishes. While a pass is under way the pane is not asked
  // and the step stays (kWaiting): asked before the pass has ended, the pane would say nothing
  // was found about copies it is about to list, and a person who is shown the list is to see it,
  // with the entry the pass selected, and ask again, for the first entry may be a copy on another
  // disk and nothing is handed off that the person has not been shown.
  Forward goForward();
  // Whether Continue on the pane's step now waits for the pass under way.
  bool forwardWaitsForPass() const;
  // The status of a run that ends now, short of a signal: finished once the summary was passed
  // or a forward exit from the pane made the hand-off, which stands whatever comes after it (back,
  // quit, a closed window); cancelled while nothing has been handed off.
  int endStatus() const;
  // Go Back. From the pane it returns to the introduction when the pane lets it; from the summary
  // it enters the pane again. False when the step stayed.
  bool goBack();

  // A destination the user gave, found as the wizard takes it: the canonical folder of a path
  // (namedVolume), none for none; or, where no folder is, the few words that say why.
  struct DestinationChoice {
    std::optional<ChosenVolume> folder;
    std::optional<std::string> problem;
    // This computer's own volume: none, or the root folder. Every user interface asks the user
    // before it takes such a choice, in the words of ownVolumeWarning, so that no stray key or
    // emptied field sends the installation there.
    bool isOwnVolume() const { return !problem && (!folder || folder->path == "/"); }
  };
  static DestinationChoice findDestination(const std::optional<std::string>& targetVolumePath);

  // Only on the introduction, as an installer offers it. A path becomes the canonical path of its
  // folder (namedVolume); where none is, or on another step, the destination stays and the
  // answer is a few words that say why.
  std::optional<std::string> setDestination(std::optional<std::string> targetVolumePath);
  // The same for a destination found before: a user interface that asked about it takes the very
  // folder it asked about, wherever its path leads by now.
  std::optional<std::string> setDestination(DestinationChoice choice);
  std::optional<std::string> destination() const;

  // The shared "PPATH", which the summary shows.
  std::optional<std::string> chosenFolder() const;
  // The line every user interface leaves behind once the summary is passed: where the installation
  // goes on, in the user's language.
  std::string closingLine() const;
  // Where the pane leaves its hand-off link on the destination.
  std::string linkPathOnDestination() const;
  // Whether the rest of the installation can trust the hand-off link, as installpane resolve
  // answers, and where the link points, trusted or not.
  finder::HandOffAnswer handOffAnswer() const;

  struct SummaryRow {
    enum class Kind { kPath, kAbsent, kVerdict };
    std::string label;  // in the user's language, with its colon
    std::string value;  // a path, the words for one that is absent, or the verdict of resolve
    Kind kind;
  };
  // What the summary shows, the same rows in every user interface: the chosen folder, the
  // hand-off link, where it points, whether resolve trusts it, and the log file.
  std::vector<SummaryRow> summary() const;

 private:
  platform::InstallerPane& pane_;
  const finder::PaneProfile& paneProfile_;
  HostSection& section_;
  const platform::HandOffLinkReader& linkReader_;
  std::function<bool()> passUnderWay_;
  std::string logPath_;
  bool logOnScreen_;
  Step step_ = Step::kIntroduction;
  bool handedOff_ = false;
  std::string paneTitle_;
};

// What a user interface says when it asks before it takes this computer's own volume, in the
// user's language.
std::string ownVolumeWarning();

// The summary's one line on an answer of resolve in the user's language: "trusted", or "not
// trusted: " and the reason.
std::string trustVerdict(const finder::HandOffAnswer& answer);

// The most characters of a pane's text (its title, its button's, an alert's) that a user interface
// drawing it shows: the texts come from the bundle's table, which may hold megabytes, and laying
// them out, in a window above all, costs far more than reading them.
inline constexpr std::size_t kLongestDrawnPaneText = 1000;

// text as a user interface that draws it shows it: whole up to kLongestDrawnPaneText characters,
// else that many and "…". The automation interface and strings give the whole text.
std::string drawnPaneText(std::string_view text);

}  // namespace host
