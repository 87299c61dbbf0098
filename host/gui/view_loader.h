// Loads a pane's view description from its bundle and connects it to the pane by name.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <variant>

#include "host/gui/qt_controls.h"
#include "platform/installer_pane.h"

namespace host::gui {

// The pane's loaded view and the three controls handed to the pane. It owns the widget wherever
// the widget is placed, and must outlive every call the pane makes on its controls.
class PaneView {
 public:
  PaneView(std::unique_ptr<QWidget> widget, QComboBox& installations, QPushButton& browse,
           std::unique_ptr<QtTextFieldCell> folder);
  ~PaneView();
  PaneView(const PaneView&) = delete;
  PaneView& operator=(const PaneView&) = delete;

  QWidget* widget() const { return widget_; }
  QtComboBox& installations() { return installations_; }
  QtButton& browseButton() { return browse_; }
  QtTextFieldCell& folderField() { return *folder_; }

 private:
  QPointer<QWidget> widget_;
  QtComboBox installations_;
  QtButton browse_;
  std::unique_ptr<QtTextFieldCell> folder_;
};

// The description paneBundlePath/Contents/Resources/<class name>.ui: a QComboBox
// "uiCSInstallations", a QPushButton "uiBrowseBtn" and a QLineEdit or QLabel "mPathOfSelectedApp",
// each handed to the pane with connectOutlet. The user's choice in the combo box sends
// "installationChanged:", a click on the button "browseBtnClick:". Gives the view, or a one-line
// reason why it cannot be used.
std::variant<std::unique_ptr<PaneView>, std::string> loadPaneView(const std::string& paneBundlePath,
                                                                  platform::InstallerPane& pane);

}  // namespace host::gui
