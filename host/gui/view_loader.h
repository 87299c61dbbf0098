// Loads a pane's view description from its bundle and connects it to the pane by name.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/gui/qt_controls.h"
#include "platform/installer_pane.h"

namespace host::gui {

// The pane's loaded view and its three controls. It owns the widget wherever the widget is
// placed, and must outlive every call the pane makes on its controls.
class PaneView {
 public:
  // What the controls send: "installationChanged:" for the user's choice in the combo box,
  // "browseBtnClick:" for a click on the button, each with its sender.
  using ActionSink = std::function<void(std::string_view action, platform::Control& sender)>;

  PaneView(std::unique_ptr<QWidget> widget, QComboBox& installations, QPushButton& browse,
           std::unique_ptr<QtTextFieldCell> folder);
  ~PaneView();
  PaneView(const PaneView&) = delete;
  PaneView& operator=(const PaneView&) = delete;

  QWidget* widget() const { return widget_; }
  QtComboBox& installations() { return installations_; }
  QtButton& browseButton() { return browse_; }
  QtTextFieldCell& folderField() { return *folder_; }

  // From now on the controls' actions go to sink; only the user's choice counts, never the
  // pane's own selections.
  void sendActionsTo(ActionSink sink);

 private:
  QPointer<QWidget> widget_;
  QtComboBox installations_;
  QtButton browse_;
  std::unique_ptr<QtTextFieldCell> folder_;
  ActionSink sink_;
};

// Loads the description paneBundlePath/Contents/Resources/<className>.ui, which holds a QComboBox
// "uiCSInstallations", a QPushButton "uiBrowseBtn" and a QLineEdit or QLabel
// "mPathOfSelectedApp". Gives the view, or a one-line reason why it cannot be used.
std::variant<std::unique_ptr<PaneView>, std::string> loadPaneView(const std::string& paneBundlePath,
                                                                  const std::string& className);

// Hands the three controls to the pane by their names with connectOutlet and sends the controls'
// actions to the pane. Gives the name of an outlet the pane refused, as a one-line reason.
std::optional<std::string> connectPaneView(PaneView& view, platform::InstallerPane& pane);

// Both: the pane's own view, loaded from its bundle and connected to it.
std::variant<std::unique_ptr<PaneView>, std::string> loadPaneView(const std::string& paneBundlePath,
                                                                  platform::InstallerPane& pane);

}  // namespace host::gui
