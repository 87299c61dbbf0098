// Loads a pane's view description from its bundle and binds its controls by name.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "finder/profile.h"
#include "host/gui/qt_controls.h"

namespace host::gui {

// The pane's view as a Qt Designer form and its three controls. The controls exist before the
// form is loaded, so a host can hand them to the pane first; they do nothing until then. It owns
// the form's widget wherever the widget is placed, and must outlive every call the pane makes on
// its controls.
class PaneForm {
 public:
  // What the person does in the form: chooses entry index of the list, or clicks Browse.
  struct Actions {
    std::function<void(long index)> chose;
    std::function<void()> browseClicked;
  };

  PaneForm() = default;
  ~PaneForm();
  PaneForm(const PaneForm&) = delete;
  PaneForm& operator=(const PaneForm&) = delete;

  // Loads paneBundlePath/Contents/Resources/<class>.ui of pane, which holds a control for each
  // outlet of the pane's view, by the outlet's name (outletName): a QComboBox, a QPushButton, and a
  // QLineEdit or QLabel; and binds the controls to them; its texts name pane's target. A one-line
  // reason when it cannot.
  std::optional<std::string> load(const std::string& paneBundlePath,
                                  const finder::PaneProfile& pane);

  // The form's top widget; null until loaded.
  QWidget* widget() const { return widget_; }
  QtComboBox& installations() { return installations_; }
  QtButton& browseButton() { return browse_; }
  QtTextFieldCell& folderField() { return folder_; }

  // From now on what the person does goes to actions; only the person's choice counts, never the
  // pane's own selections.
  void sendActionsTo(Actions actions) { actions_ = std::move(actions); }

 private:
  QPointer<QWidget> widget_;
  QtComboBox installations_;
  QtButton browse_;
  QtTextFieldCell folder_;
  Actions actions_;
};

}  // namespace host::gui
