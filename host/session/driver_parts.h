// What a driver lends the pane: its alerts, its open panels and the controls of the pane's view.
// The driver makes them and hands them to the session, which keeps them until the pane is gone:
// the pane refers to every one of them for as long as it lives.
#pragma once

#include <memory>
#include <string>

#include "host/session/control_models.h"
#include "platform/alert_panel.h"
#include "platform/controls.h"
#include "platform/open_panel.h"

namespace host {

class DriverParts {
 public:
  virtual ~DriverParts() = default;

  virtual platform::AlertPanel& alertPanel() = 0;
  // A panel for Browse that opens in startFolder, where the session says browsing starts (empty:
  // the driver's own starting place).
  virtual std::unique_ptr<platform::OpenPanel> openPanel(const std::string& startFolder) = 0;
  virtual platform::ComboBox& comboBox() = 0;
  virtual platform::Button& browseButton() = 0;
  virtual platform::TextFieldCell& pathCell() = 0;
};

// The pane's controls for a driver that draws them itself: plain models it reads back.
struct ModelControls {
  ComboBoxModel comboBox;
  ButtonModel button;
  TextCellModel pathCell;
};

// The parts of such a driver: its own dialogs, and the models as the pane's controls.
class ModelParts : public DriverParts {
 public:
  platform::ComboBox& comboBox() override { return controls.comboBox; }
  platform::Button& browseButton() override { return controls.button; }
  platform::TextFieldCell& pathCell() override { return controls.pathCell; }

  ModelControls controls;
};

}  // namespace host
