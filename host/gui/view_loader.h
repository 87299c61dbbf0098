// Loads a pane's view description from its bundle and binds its controls by name.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "finder/profile.h"
#include "host/gui/qt_controls.h"
#include "platform/installer_pane.h"

namespace host::gui {

// The pane's view as a Qt Designer form and its three controls. The controls exist before the
// form is loaded, so a host can hand them to the pane first; they do nothing until then. It owns
// the form's widget wherever the widget is placed, and must outlive every call the pane makes on
// its controls.
class PaneForm {
 public:
  // What the controls send: "installationChanged:" for the user's choice in the combo box,
  // "browseBtnClick:" for a click on the button, each with its sender.
  using ActionSink = std::function<void(std::string_view action, platform::Control& sender)>;

  PaneForm() = default;
  ~PaneForm();
  PaneForm(const PaneForm&) = delete;
  PaneForm& operator=(const PaneForm&) = delete;

  // Loads paneBundlePath/Contents/Resources/<class>.ui of pane, which holds a QComboBox
  // "uiCSInstallations", a QPushButton "uiBrowseBtn" and a QLineEdit or QLabel
  // "mPathOfSelectedApp", and binds the controls to them; its texts name pane's target. A one-line
  // reason when it cannot.
  std::optional<std::string> load(const std::string& paneBundlePath,
                                  const finder::PaneProfile& pane);

  // The form's top widget; null until loaded.
  QWidget* widget() const { return widget_; }
  QtComboBox& installations() { return installations_; }
  QtButton& browseButton() { return browse_; }
  QtTextFieldCell& folderField() { return folder_; }

  // From now on the controls' actions go to sink; only the user's choice counts, never the
  // pane's own selections.
  void sendActionsTo(ActionSink sink) { sink_ = std::move(sink); }

 private:
  QPointer<QWidget> widget_;
  QtComboBox installations_;
  QtButton browse_;
  QtTextFieldCell folder_;
  ActionSink sink_;
};

}  // namespace host::gui
