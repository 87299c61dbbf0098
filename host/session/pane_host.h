// What the installer host gives its pane: the section, the platform's services and the run loop,
// with the pane loaded from its bundle and its view connected to the controls a driver provides.
// The session's own: drivers reach the pane through the session alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "finder/hand_off_trust.h"
#include "host/session/host_section.h"
#include "host/session/pane_plugin.h"
#include "host/session/pane_view.h"
#include "host/session/session_options.h"
#include "platform/installer_pane.h"

namespace host {

// The driver's dialogs and the controls of the pane's view. All must outlive the host.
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
  static Opened open(const SessionOptions& options, const PaneView& view);

  ~PaneHost();
  PaneHost(const PaneHost&) = delete;
  PaneHost& operator=(const PaneHost&) = delete;

  platform::InstallerPane& pane() { return *pane_; }
  HostSection& section() { return section_; }
  // The loaded pane's class and the application it serves.
  const finder::PaneProfile& paneProfile() const { return plugin_->profile(); }

  // The view's action, sent as its control sends it.
  void send(PaneAction action);

  // Runs the run loop for as long as waiting holds and no signal has come, waking at least every
  // tickMilliseconds and calling eachTick, when given, before each wait.
  void serveRunLoopWhile(const std::function<bool()>& waiting, int tickMilliseconds,
                         const std::function<void()>& eachTick = {});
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
  PaneHost(std::unique_ptr<PanePlugin> plugin, const SessionOptions& options, const PaneView& view);

  std::unique_ptr<PanePlugin> plugin_;  // unloaded last: the pane's code lives in it
  HostSection section_;
  PaneView view_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<platform::InstallerPane> pane_;  // gone first
};

}  // namespace host
