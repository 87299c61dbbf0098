/*
 * The pane's calls on its combo box, button and text field are carried out here on Qt widgets, and
 * while no widget is bound they do nothing or give an empty answer. A combo box item holds its
 * data by role: the text shown, the pane's exact bytes under kPaneNameRole, which objectValues
 * gives back, and the folder under kInstallationFolderRole, which the item delegate draws. A line
 * edit too narrow for its text gets a MiddleElider, which keeps the whole text on the field and
 * shortens it anew as the field changes.
 */
#include "host/gui/qt_controls.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "host/gui/ui_text.h"
#include "host/session/wizard.h"

namespace host::gui {
namespace {

QString toQString(const std::string& text) { return QString::fromStdString(text); }

// Dynamic properties of the line edit. The whole text has to be kept apart from the field's own
// text, which is already shortened and could not grow back when the field widens.
constexpr char kFullText[] = "fullText";
constexpr char kIsPath[] = "isPath";

QString isolatedIn(const QWidget& widget, const QString& shown) {
  return isolatedPath(shown, widget.layoutDirection());
}

// Elides its field's text again when the field's width changes.
class MiddleElider : public QObject {
 public:
  static constexpr char kName[] = "middleElider";
  // As a child of the field the elider is deleted with it, so nobody else has to keep or free it.
  explicit MiddleElider(QLineEdit& field) : QObject(&field), field_(field) { setObjectName(kName); }

  void apply() {
    const QString text = field_.property(kFullText).toString();
    const bool isPath = field_.property(kIsPath).toBool();
    const QMargins margins = field_.textMargins();
    // The line edit keeps a few pixels of its own inside its contents.
    const int width = field_.contentsRect().width() - margins.left() - margins.right() - 6;
    // A contents width of 200 without margins leaves 194 for the text. A field not yet laid out
    // can come out negative, which counts as 0.
    const QString elided =
        field_.fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(width, 0));
    field_.setText(isPath ? isolatedIn(field_, elided) : elided);
    field_.setToolTip(plainToolTip(isPath ? isolatedIn(field_, text) : text));
    // setText leaves the cursor at the end, and a line edit scrolls to its cursor; at 0 the start
    // of the text is in view.
    field_.setCursorPosition(0);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A new font changes the text's width just as a resize changes the room for it. The event is
    // only observed: false lets the field handle it as usual.
    if (watched == &field_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
      apply();
    return false;
  }

 private:
  QLineEdit& field_;
};

}  // namespace

void showElidedInMiddle(QLineEdit& field, const QString& text, FieldText kind) {
  // Found by name: the elider has no meta-object of its own for a typed search.
  auto* elider = static_cast<MiddleElider*>(
      field.findChild<QObject*>(MiddleElider::kName, Qt::FindDirectChildrenOnly));
  if (!elider) {
    elider = new MiddleElider(field);
    field.installEventFilter(elider);
  }
  // Both properties must be set before apply, which reads the text and its kind from them. Later
  // calls for the same field reuse its elider and only replace these values.
  field.setProperty(kFullText, text);
  field.setProperty(kIsPath, kind == FieldText::kPath);
  elider->apply();
}

// Folders belong to items by position. With three items and two folders, the third item's folder
// and tooltip are cleared, so a repeated call leaves nothing stale; surplus folders are ignored.
void QtComboBox::showFolders(const std::vector<std::string>& folders) {
  if (!widget_) return;
  for (int i = 0; i < widget_->count(); ++i) {
    const auto at = static_cast<std::size_t>(i);
    const QString folder = at < folders.size() ? shownName(folders[at]) : QString();
    widget_->setItemData(i, folder, kInstallationFolderRole);
    widget_->setItemData(
        i, folder.isEmpty() ? QVariant() : QVariant(plainToolTip(isolatedIn(*widget_, folder))),
        Qt::ToolTipRole);
  }
}

// Text can be selected only in a line edit, so a selectable combo box is an editable one whose
// line edit is read-only.
void QtComboBox::setSelectable(bool selectable) {
  if (!widget_ || widget_->isEditable() == selectable) return;
  // Switching the field keeps the items, the selection and the text the field shows.
  const int selected = widget_->currentIndex();
  // Both texts are read before the switch, because leaving the editable state destroys the line
  // edit. Without a selection, the text lives in the line edit when editable and in the
  // placeholder when not, and is moved from one to the other.
  const QString placeholder = widget_->placeholderText();
  const QString text = widget_->isEditable() ? widget_->lineEdit()->text() : QString();
  // Keeps the switch from being signalled as a change of selection.
  const QSignalBlocker blocker(widget_);
  widget_->setEditable(selectable);
  if (selectable) {
    widget_->lineEdit()->setReadOnly(true);
    widget_->lineEdit()->setText(selected >= 0 ? widget_->itemText(selected) : placeholder);
  } else {
    widget_->setCurrentIndex(selected);
    if (selected < 0) widget_->setPlaceholderText(text);
  }
}

void QtComboBox::removeAllItems() {
  if (widget_) widget_->clear();
}

void QtComboBox::setStringValue(const std::string& text) {
  if (!widget_) return;
  // Deselecting comes first: in an editable combo box it also replaces the line edit's text, and
  // would wipe out the new one.
  widget_->setCurrentIndex(-1);
  if (widget_->isEditable()) {
    widget_->lineEdit()->setText(toQString(text));
  } else {
    widget_->setPlaceholderText(toQString(text));
  }
}

void QtComboBox::addItemsWithObjectValues(const std::vector<std::string>& items) {
  if (!widget_) return;
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) {
    texts.append(isolatedName(toQString(item), widget_->layoutDirection()));
  }
  // Adding to an empty list makes Qt select the first item; the pane selects for itself.
  const int selected = widget_->currentIndex();
  // New items follow those already there: with two present, three more get their bytes at indexes
  // 2, 3 and 4. Going by index keeps items with equal names apart.
  const int first = widget_->count();
  widget_->addItems(texts);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // By its bytes, so that the pane gets back exactly what it gave.
    widget_->setItemData(first + static_cast<int>(i), QByteArray::fromStdString(items[i]),
                         kPaneNameRole);
  }
  if (widget_->currentIndex() != selected) widget_->setCurrentIndex(selected);
}

void QtComboBox::addItemWithObjectValue(const std::string& item) {
  addItemsWithObjectValues({item});
}

long QtComboBox::numberOfItems() const { return widget_ ? widget_->count() : 0; }

std::vector<std::string> QtComboBox::objectValues() const {
  std::vector<std::string> values;
  if (!widget_) return values;
  values.reserve(static_cast<std::size_t>(widget_->count()));
  for (int i = 0; i < widget_->count(); ++i) {
    values.push_back(widget_->itemData(i, kPaneNameRole).toByteArray().toStdString());
  }
  return values;
}

void QtComboBox::selectItemAtIndex(long index) {
  if (!widget_) return;
  // An index out of range clears the selection. The range is checked as a long, before the cast,
  // so a large value cannot wrap round to a valid item.
  widget_->setCurrentIndex(index >= 0 && index < widget_->count() ? static_cast<int>(index) : -1);
}

long QtComboBox::indexOfSelectedItem() const { return widget_ ? widget_->currentIndex() : -1; }

void QtComboBox::setToolTip(const std::optional<std::string>& toolTip) {
  // The pane's tooltip is the selected installation's folder.
  if (widget_)
    widget_->setToolTip(toolTip ? plainToolTip(isolatedIn(*widget_, shownName(*toolTip)))
                                : QString());
}

void QtButton::setTitle(const std::string& title) {
  if (widget_) {
    // Qt takes a single ampersand in a button's text as the mark of a shortcut key; "Save & Go" is
    // passed as "Save && Go" and shows as it was given.
    widget_->setText(
        toQString(drawnPaneText(title)).replace(QLatin1Char('&'), QLatin1String("&&")));
  }
}

// Binding one kind of widget drops the other, so setTitle writes to one at most. Plain text keeps
// a folder name that looks like markup from being rendered as such.
void QtTextFieldCell::bind(QLabel& widget) {
  lineEdit_ = nullptr;
  label_ = &widget;
  label_->setTextFormat(Qt::PlainText);
}

void QtTextFieldCell::bind(QLineEdit& widget) {
  label_ = nullptr;
  lineEdit_ = &widget;
}

void QtTextFieldCell::setTitle(const std::string& title) {
  // The pane's one text field shows the selected installation's folder.
  if (label_) label_->setText(isolatedIn(*label_, shownName(title)));
  if (lineEdit_) showElidedInMiddle(*lineEdit_, shownName(title), FieldText::kPath);
}

}  // namespace host::gui
