// The pane's three controls over the Qt widgets of its loaded view. The view owns the widgets; an
// adapter only refers to one, and does nothing while it has none: before it is bound, or once the
// widget is destroyed.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace host::gui {

// The role of a combo box item that holds the installation folder shown under its name.
inline constexpr int kInstallationFolderRole = Qt::UserRole + 1;
// The role of a combo box item that holds its name's bytes as the pane gave them; the item's text
// is the name as the window shows it, isolated in a right-to-left layout.
inline constexpr int kPaneNameRole = Qt::UserRole + 2;

// Shows text in a read-only field elided in the middle to the field's width, again whenever that
// changes, with the whole text as the field's tooltip (shown as plain text) and in its property
// "fullText": a path's volume and last folders stay readable, where a line edit would cut off its
// end. A path, given as shownName shows it, is isolated in a right-to-left layout once elided.
enum class FieldText { kPlain, kPath };
void showElidedInMiddle(QLineEdit& field, const QString& text, FieldText kind = FieldText::kPlain);

// A list of items under a field. Selectable, the field is a read-only text that can be selected
// and copied; not selectable, it is a plain drop-down whose text cannot be selected. Only the
// user's choices emit QComboBox::activated, which the view connects to the pane's action; the
// pane's own selections emit nothing it listens to.
class QtComboBox : public platform::ComboBox {
 public:
  QtComboBox() = default;
  explicit QtComboBox(QComboBox& widget) : widget_(&widget) {}
  void bind(QComboBox& widget) { widget_ = &widget; }

  void setSelectable(bool selectable) override;
  void removeAllItems() override;
  // Leaves no item selected and shows text in the field.
  void setStringValue(const std::string& text) override;
  void addItemsWithObjectValues(const std::vector<std::string>& items) override;
  void addItemWithObjectValue(const std::string& item) override;
  long numberOfItems() const override;
  // The names as the pane gave them, not as they are shown.
  std::vector<std::string> objectValues() const override;
  // An index outside the items leaves none selected.
  void selectItemAtIndex(long index) override;
  long indexOfSelectedItem() const override;
  void setToolTip(const std::optional<std::string>& toolTip) override;

  QComboBox* widget() const { return widget_; }

  // Puts folders[i] beside item i, as a dimmer second line of the open list and as its tooltip;
  // the items' texts stay the names the pane set.
  void showFolders(const std::vector<std::string>& folders);

 private:
  QPointer<QComboBox> widget_;
};

// The caption is shown as it stands: an "&" in it is a character, not a keyboard mnemonic.
class QtButton : public platform::Button {
 public:
  QtButton() = default;
  explicit QtButton(QPushButton& widget) : widget_(&widget) {}
  void bind(QPushButton& widget) { widget_ = &widget; }
  void setTitle(const std::string& title) override;

  QPushButton* widget() const { return widget_; }

 private:
  QPointer<QPushButton> widget_;
};

// Shows plain text in a label or a read-only line; markup in the text is never interpreted.
class QtTextFieldCell : public platform::TextFieldCell {
 public:
  QtTextFieldCell() = default;
  explicit QtTextFieldCell(QLabel& widget) { bind(widget); }
  explicit QtTextFieldCell(QLineEdit& widget) { bind(widget); }
  void bind(QLabel& widget);
  void bind(QLineEdit& widget);
  void setTitle(const std::string& title) override;

 private:
  QPointer<QLabel> label_;
  QPointer<QLineEdit> lineEdit_;
};

}  // namespace host::gui
