// One run of the installer, and the one front every driver talks to: the terminal, the automation
// interface, the window and the strings command. It loads the pane with the driver's parts and
// puts the wizard around it; it answers what a driver draws and takes what the person did, so that
// the rules of the steps live here and a driver only draws, shows the waits and reads input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/hand_off_trust.h"
#include "host/session/driver_parts.h"
#include "host/session/session_options.h"
#include "host/session/wizard.h"
#include "platform/installer_pane.h"

namespace host {

class PaneHost;

// The installation list as the pane shows it now.
struct InstallationList {
  std::vector<std::string> names;    // the list's entries, as the pane named them
  std::vector<std::string> folders;  // each entry's installation folder; none before a pass
  long selected = -1;                // the entry chosen, -1 for none
};

// The pane's discovery pass, as a driver shows that it is still looking.
struct SearchProgress {
  bool gathering = false;  // on any step: the pass begun last has not ended
  std::uint64_t foldersLookedAt = 0;

  // "1234 folders looked at" in the user's language, with the count written as digits says (the
  // window writes it in its locale's digits); plain digits without.
  std::string countText(std::string_view digits) const;
  std::string countText() const;
};

class Session {
 public:
  using Step = Wizard::Step;
  using Forward = Wizard::Forward;

  struct Opened {
    std::unique_ptr<Session> session;  // none on failure
    std::string error;                 // what is wrong, for the failure line
  };
  // Loads the pane with the driver's parts, which the session keeps until the pane is gone.
  static Opened open(const SessionOptions& options, std::unique_ptr<DriverParts> parts);

  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The driver's parts, as the driver made them.
  template <class Parts>
  Parts& parts() {
    return dynamic_cast<Parts&>(*parts_);
  }

  // What a driver draws.
  Step step() const { return wizard_->step(); }
  std::string stepTitle() const { return wizard_->stepTitle(); }
  const std::string& paneTitle() const { return wizard_->paneTitle(); }
  // Asks the pane for its title again, as a host does when it builds the step.
  const std::string& refreshPaneTitle() { return wizard_->refreshPaneTitle(); }
  std::optional<std::string> destination() const { return wizard_->destination(); }
  InstallationList list() const;
  SearchProgress progress() const;
  // Whether Continue on the pane's step now waits for the pass under way: the list shown is about
  // to be replaced.
  bool forwardWaits() const { return wizard_->forwardWaitsForPass(); }
  std::vector<Wizard::SummaryRow> summary() const { return wizard_->summary(); }
  std::optional<std::string> chosenFolder() const { return wizard_->chosenFolder(); }
  std::string linkPathOnDestination() const { return wizard_->linkPathOnDestination(); }
  finder::HandOffAnswer handOffAnswer() const { return wizard_->handOffAnswer(); }
  std::string closingLine() const { return wizard_->closingLine(); }
  int endStatus() const { return wizard_->endStatus(); }
  // How many times the pane has started its query.
  int queryStarts() const;
  // The log lines written since the last call, without their stamps.
  std::vector<std::string> takeLogLines();
  // The pane itself, for what it says of itself (its class, its texts).
  const platform::InstallerPane& pane() const;
  // The pane's class and the application it serves, as its bundle states them.
  const finder::PaneProfile& paneProfile() const;

  // What the person did. Continue, for a person who is shown the list (Wizard::goForward).
  Forward goForward() { return wizard_->goForward(); }
  // Continue for a driver that shows no list, and so has nothing to show first: it waits for the
  // pass under way, serving the run loop, and then goes on.
  Forward goForwardAfterPass();
  bool goBack() { return wizard_->goBack(); }
  // Picks entry index of the list, as a click in it would; false, and nothing sent, when there is
  // no such entry.
  bool choose(long index);
  // Text typed into the list's field, which matches no entry as far as the control is concerned.
  void type(const std::string& text);
  // A click on Browse. The open panel starts where browsing starts for the destination.
  void browse();
  std::optional<std::string> setDestination(std::optional<std::string> targetVolumePath) {
    return wizard_->setDestination(std::move(targetVolumePath));
  }
  std::optional<std::string> setDestination(Wizard::DestinationChoice choice) {
    return wizard_->setDestination(std::move(choice));
  }

  // The run loop, which the search hands its finish to from its own threads. A descriptor that
  // becomes readable when work for this thread is waiting, for drivers that wait for input and
  // the run loop together; runPending runs that work without waiting.
  int wakeDescriptor() const;
  void runPending();
  // Serves the run loop until the pass begun last has ended, or a signal has come.
  void waitWhileGathering();
  // Serves the run loop for as long as Continue waits for the pass, or until a signal, calling
  // eachTick before each wait of at most tickMilliseconds: how a driver shows the wait.
  void waitForPass(int tickMilliseconds, const std::function<void()>& eachTick);

 private:
  class StartingOpenPanels;
  explicit Session(std::unique_ptr<DriverParts> parts);

  // In this order, so that each goes only after what refers to it: the pane refers to the parts,
  // the wizard to the pane.
  std::unique_ptr<DriverParts> parts_;
  std::unique_ptr<StartingOpenPanels> openPanels_;
  std::unique_ptr<PaneHost> host_;
  std::optional<Wizard> wizard_;
};

}  // namespace host
