// One run of the installer as every driver holds it: the pane host with the pane loaded and its
// view connected, and the wizard around that pane. The terminal, the automation interface, the
// window and the strings command all open theirs here.
#pragma once

#include <memory>
#include <string>

#include "host/session/control_models.h"
#include "host/session/pane_host.h"
#include "host/session/wizard.h"

namespace host {

// The pane's controls for a driver that draws them itself: plain models it reads back.
struct ModelControls {
  ComboBoxModel comboBox;
  ButtonModel button;
  TextCellModel pathCell;

  PaneView view(platform::AlertPanel& alertPanel, platform::OpenPanels& openPanels) {
    return {alertPanel, openPanels, comboBox, button, pathCell};
  }
};

class Session {
 public:
  struct Opened {
    std::unique_ptr<Session> session;  // none on failure
    std::string error;                 // what is wrong, for the failure line
  };
  // The view's parts must outlive the session.
  static Opened open(const PaneHostOptions& options, const PaneView& view);

  PaneHost& host() { return *host_; }
  const PaneHost& host() const { return *host_; }
  Wizard& wizard() { return wizard_; }
  const Wizard& wizard() const { return wizard_; }

 private:
  Session(std::unique_ptr<PaneHost> host, const PaneHostOptions& options);

  std::unique_ptr<PaneHost> host_;
  Wizard wizard_;
};

}  // namespace host
