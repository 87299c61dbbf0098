// What the installer host gives its pane: the section, the platform's services and the run loop,
// with the pane loaded from its bundle and its view connected to the controls a user interface
// provides.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finder/hand_off_trust.h"
#include "host/session/host_section.h"
#include "host/session/pane_plugin.h"
#include "platform/installer_pane.h"

namespace host {

struct PaneHostOptions {
  // The subcommand that runs the pane ("run", "demo"); its name heads the failure lines.
  std::string command = "run";
  std::optional<ChosenVolume> target;  // the installer state's targetVolumePath, and its folder
  std::vector<std::string> searchRoots{"/"};
  std::string bundlePath;
  std::optional<std::string> paneClass{};  // the class the bundle must hold; any pane's when none
  // Where the system log's lines go, standard error when null; it must outlive the host. logPath
  // is the file's, to tell the user, empty when the lines go to standard error. logOnScreen: the
  // file could not be opened, and the lines go nowhere but to the user interface, which shows
  // them (takeLogLines) as a notice of its own rather than amid its screen.
  std::ostream* log = nullptr;
  std::string logPath{};
  bool logOnScreen = false;
};

// The user interface's part: its dialogs and the controls of the pane's view. All must outlive the
// host.
struct PaneView {
  platform::AlertPanel& alertPanel;
  platform::OpenPanels& openPanels;
  platform::ComboBox& comboBox;
  platform::Button& browseButton;
  platform::TextFieldCell& pathCell;
};

class PaneHost {
 public:
  struct Opened {
    std::unique_ptr<PaneHost> host;  // none on failure
    std::string error;               // what is wrong, for the failure line
  };
  // Loads the pane bundle, creates the pane and connects its view.
  static Opened open(const PaneHostOptions& options, const PaneView& view);

  ~PaneHost();
  PaneHost(const PaneHost&) = delete;
  PaneHost& operator=(const PaneHost&) = delete;

  platform::InstallerPane& pane() { return *pane_; }
  HostSection& section() { return section_; }
  // The loaded pane's class and the application it serves.
  const finder::PaneProfile& paneProfile() const { return plugin_->profile(); }

  // The view's actions, sent as the controls send them.
  void comboBoxAction();
  void browseButtonAction();

  // Runs the run loop until no discovery pass is gathering, or a signal has come.
  void waitWhileGathering();
  // Runs what other threads have handed the user-interface thread so far, without waiting.
  void runPending();
  // A descriptor that becomes readable when work for the user-interface thread is waiting, for
  // user interfaces that wait for input and the run loop together.
  int wakeDescriptor() const;

  bool gathering() const;
  // How many folders the search has looked at in the pass begun last.
  std::uint64_t foldersSearched() const;
  int queryStarts() const;
  // The pane's installation folders (mBundles); empty when it has none.
  std::vector<std::string> installationFolders() const;
  const platform::HandOffLinkReader& handOffLinkReader() const;
  // The log lines written since the last call, without their stamps.
  std::vector<std::string> takeLogLines();

 private:
  struct Services;
  PaneHost(std::unique_ptr<PanePlugin> plugin, const PaneHostOptions& options,
           const PaneView& view);

  std::unique_ptr<PanePlugin> plugin_;  // unloaded last: the pane's code lives in it
  HostSection section_;
  PaneView view_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<platform::InstallerPane> pane_;  // gone first
};

}  // namespace host
