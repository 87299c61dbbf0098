/*
 * Checks the adapters through which a pane drives Qt widgets: a combo box, a button and a text
 * cell. Most tests call the adapter and read the widget behind it; where the user's part matters,
 * they send the widget a key and read the adapter. The path tests send one path through the field,
 * the label, the tooltips and the drop-down's folder line and expect the same text in each place.
 * The last test destroys the widget first and goes on using its adapter.
 */
#include "host/gui/qt_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "host/gui/installation_item_delegate.h"
#include "tests/host/gui/qt_printers.h"
#include "tests/host/gui/shown_path.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The widget is declared first because the adapter and the spy are built on it, and it is
// destroyed after them. The constructor's body runs last, so the box becomes editable when the
// adapter already holds it.
class QtComboBoxTest : public ::testing::Test {
 protected:
  QtComboBoxTest() {
    widget.setEditable(true);
    widget.show();
  }

  QComboBox widget;
  QtComboBox combo{widget};
  // Qt emits activated when the user chooses an item and not when code changes the selection, so
  // the count tells the two apart.
  QSignalSpy activations{&widget, &QComboBox::activated};
};

TEST_F(QtComboBoxTest, KeepsItemsInOrderAndSelectsNothingByAdding) {
  combo.addItemsWithObjectValues({"InDesign CC 2014", "InDesign CC 2014 (1)"});
  combo.addItemWithObjectValue("InDesign CC 2014 (2)");

  EXPECT_EQ(combo.numberOfItems(), 3);
  EXPECT_THAT(combo.objectValues(),
              ElementsAre("InDesign CC 2014", "InDesign CC 2014 (1)", "InDesign CC 2014 (2)"));
  // Qt makes the first item added to an empty combo box the current one by itself, so the adapter
  // has to see to it that none is selected.
  EXPECT_EQ(combo.indexOfSelectedItem(), -1);
}

TEST_F(QtComboBoxTest, ThePanesSelectionSendsNoActionAndTheUsersDoes) {
  combo.addItemsWithObjectValues({"first", "second", "third"});
  combo.selectItemAtIndex(1);
  EXPECT_EQ(combo.indexOfSelectedItem(), 1);
  EXPECT_EQ(widget.currentText(), "second");
  EXPECT_EQ(activations.count(), 0);

  combo.setSelectable(false);
  widget.setFocus();
  // The Down key moves the selection from index 1 to 2. The spy then holds one emission whose only
  // argument is the new index, which at(0).at(0) reads.
  QTest::keyClick(&widget, Qt::Key_Down);
  ASSERT_EQ(activations.count(), 1);
  EXPECT_EQ(activations.at(0).at(0).toInt(), 2);
  EXPECT_EQ(combo.indexOfSelectedItem(), 2);
}

TEST_F(QtComboBoxTest, AnIndexOutsideTheItemsLeavesNoneSelected) {
  combo.addItemsWithObjectValues({"only"});
  for (long index : {1L, -1L, 7L}) {
    // Selects the only item again before each index, so that the -1 checked below comes from the
    // index under test and not from the round before.
    combo.selectItemAtIndex(0);
    combo.selectItemAtIndex(index);
    EXPECT_EQ(combo.indexOfSelectedItem(), -1) << "index " << index;
  }
}

TEST_F(QtComboBoxTest, RemovingAllItemsAndBlankingTheFieldEmptiesIt) {
  combo.addItemsWithObjectValues({"one", "two"});
  combo.selectItemAtIndex(1);
  combo.removeAllItems();
  combo.setStringValue("");

  EXPECT_EQ(combo.numberOfItems(), 0);
  EXPECT_THAT(combo.objectValues(), IsEmpty());
  EXPECT_EQ(combo.indexOfSelectedItem(), -1);
  EXPECT_EQ(widget.currentText(), "");
  EXPECT_EQ(widget.lineEdit()->text(), "");
}

TEST_F(QtComboBoxTest, TheFieldShowsTextWithNoItemSelected) {
  combo.addItemsWithObjectValues({"one"});
  combo.selectItemAtIndex(0);
  combo.setSelectable(false);
  combo.setStringValue("typed");

  EXPECT_EQ(combo.indexOfSelectedItem(), -1);
  // Without a line edit the text can only appear as the placeholder, which Qt draws while no item
  // is current. That is why setting the text also has to clear the selection of "one".
  EXPECT_EQ(widget.placeholderText(), "typed");
}

TEST_F(QtComboBoxTest, NotSelectableMakesAPlainDropDownKeepingItemsAndSelection) {
  combo.addItemsWithObjectValues({"one", "two"});
  combo.selectItemAtIndex(1);
  combo.setSelectable(false);

  EXPECT_FALSE(widget.isEditable());
  // A combo box that is not editable has no line edit, so fetch it anew after each switch and do
  // not keep a pointer to it across setSelectable.
  EXPECT_EQ(widget.lineEdit(), nullptr);
  EXPECT_THAT(combo.objectValues(), ElementsAre("one", "two"));
  EXPECT_EQ(combo.indexOfSelectedItem(), 1);
  EXPECT_EQ(activations.count(), 0);

  combo.setSelectable(true);
  ASSERT_NE(widget.lineEdit(), nullptr);
  // Read-only lets the user mark and copy the text but not type over it.
  EXPECT_TRUE(widget.lineEdit()->isReadOnly());
  EXPECT_EQ(widget.lineEdit()->text(), "two");
  EXPECT_EQ(combo.indexOfSelectedItem(), 1);
}

TEST_F(QtComboBoxTest, NoToolTipRemovesIt) {
  combo.setToolTip("/Applications/Acme InDesign CC 2014");
  EXPECT_EQ(testing::toolTipAsShown(widget.toolTip()), "/Applications/Acme InDesign CC 2014");
  combo.setToolTip(std::nullopt);
  EXPECT_TRUE(widget.toolTip().isEmpty());
}

TEST(QtButtonTest, ShowsTheCaptionAsItStands) {
  QPushButton widget;
  QtButton button(widget);
  button.setTitle("Browse & Add…");
  // Qt reads a lone "&" as a mnemonic marker; the doubled one is shown as one "&".
  EXPECT_EQ(widget.text(), "Browse && Add…");
}

TEST(QtTextFieldCellTest, ShowsPlainTextInALabelOrALine) {
  // The tags in the name would vanish from a label that took its text for markup.
  const std::string folder = "/Volumes/<b>Work</b>/Applications";
  QLabel label;
  QtTextFieldCell labelCell(label);
  labelCell.setTitle(folder);
  EXPECT_EQ(label.text().toStdString(), folder);
  EXPECT_EQ(label.textFormat(), Qt::PlainText);

  QLineEdit line;
  QtTextFieldCell lineCell(line);
  lineCell.setTitle(folder);
  EXPECT_EQ(line.text().toStdString(), folder);
  // Setting a line edit's text leaves the cursor at its end, which scrolls a long path to its
  // tail; position 0 keeps the start in view.
  EXPECT_EQ(line.cursorPosition(), 0);
}

// In a right-to-left layout a path is set apart as left-to-right text wherever the window shows
// it; a bidirectional control in its names is shown escaped, so that it can neither reorder the
// path nor end the isolate early.
TEST(PathsInTheWindow, AreIsolatedInRightToLeftLayoutsWithTheirControlsShown) {
  // The bytes after the "x" are the UTF-8 forms of U+2069, which ends an isolate, and U+202E,
  // which turns the following text right to left. Both are expected as written-out escapes below,
  // while the letter \xd7\xa9 is no control and stays as it is.
  const std::string path =
      "/Volumes/\xd7\xa9/x\xe2\x81\xa9\xe2\x80\xae"
      "ppa.exe";
  const QString shown = QString::fromUtf8("/Volumes/\xd7\xa9/x\\u2069\\u202eppa.exe");
  // U+2066 opens a left-to-right isolate and U+2069 closes it, so the path keeps its order inside
  // right-to-left text.
  const QString isolated = QChar(0x2066) + shown + QChar(0x2069);
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    const QString expected = direction == Qt::RightToLeft ? isolated : shown;

    QLineEdit field;
    field.setLayoutDirection(direction);
    // Wide enough for the whole path; the 90 pixels used later are not, which forces the elision.
    field.resize(1000, 30);
    QtTextFieldCell cell;
    cell.bind(field);
    cell.setTitle(path);
    EXPECT_EQ(field.text(), expected);
    EXPECT_EQ(testing::toolTipAsShown(field.toolTip()), expected);
    // Elided, the isolate still closes: what is left of the path is isolated, not cut open.
    field.resize(90, 30);
    // The title is set again so that the path is fitted to the narrow field.
    cell.setTitle(path);
    const QString elided = field.text();
    EXPECT_TRUE(elided.contains(QStringLiteral("…"))) << elided.toStdString();
    EXPECT_EQ(elided.startsWith(QChar(0x2066)), direction == Qt::RightToLeft);
    EXPECT_EQ(elided.endsWith(QChar(0x2069)), direction == Qt::RightToLeft);

    QLabel label;
    label.setLayoutDirection(direction);
    // Binds the same cell to a second widget, so one cell is shown to serve a line edit and then a
    // label.
    cell.bind(label);
    cell.setTitle(path);
    EXPECT_EQ(label.text(), expected);

    QComboBox widget;
    widget.setLayoutDirection(direction);
    QtComboBox combo(widget);
    combo.addItemsWithObjectValues({"InDesign CC 2014"});
    // Folders go with the items by position: the one path here belongs to item 0, whose tooltip
    // and folder line are read below.
    combo.showFolders({path});
    combo.setToolTip(path);
    EXPECT_EQ(testing::toolTipAsShown(widget.toolTip()), expected);
    EXPECT_EQ(testing::toolTipAsShown(widget.itemData(0, Qt::ToolTipRole).toString()), expected);
    // The drop-down's second line.
    QStyleOptionViewItem option;
    option.font = widget.font();
    option.direction = direction;
    EXPECT_EQ(InstallationItemDelegate::folderLine(option, widget.model()->index(0, 0), 2000),
              expected);

    // Text that is no path stays as it is.
    QLineEdit verdict;
    verdict.setLayoutDirection(direction);
    verdict.resize(1000, 30);
    showElidedInMiddle(verdict, QStringLiteral("trusted"));
    EXPECT_EQ(verdict.text(), "trusted");
  }
}

// Qt draws a tooltip that looks like markup as rich text: a folder named "<h1>…" would be a
// heading, one named "<!--…-->x" only "x", and runs of spaces one. Every tooltip that carries a
// path shows it as it is, escaped as the terminal escapes it, and so do the field and the
// drop-down's lines.
TEST(PathsInTheWindow, AreShownAsPlainTextInTooltipsFieldsAndLines) {
  // The last two cases end in bytes that are never valid in UTF-8. Each is shown as a backslash
  // and its octal value, 0xff as \377 and 0xfe as \376, so two folders that differ only in such a
  // byte still look different; a common replacement character would make them the same.
  const struct {
    std::string path;
    QString shown;
  } cases[] = {
      {"/Applications/<span><!--x-->Acme InDesign CC 2014",
       "/Applications/<span><!--x-->Acme InDesign CC 2014"},
      {"/Volumes/<h1><font color=red>Virus found", "/Volumes/<h1><font color=red>Virus found"},
      {"/Volumes/a  b &lt; &amp;", "/Volumes/a  b &lt; &amp;"},
      {"/Volumes/Acme\xff", "/Volumes/Acme\\377"},
      {"/Volumes/Acme\xfe", "/Volumes/Acme\\376"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    QLineEdit field;
    field.resize(1000, 30);
    QtTextFieldCell cell(field);
    cell.setTitle(c.path);
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(testing::toolTipAsShown(field.toolTip()), c.shown);

    QComboBox widget;
    QtComboBox combo(widget);
    combo.addItemsWithObjectValues({"InDesign CC 2014"});
    combo.showFolders({c.path});
    combo.setToolTip(c.path);
    EXPECT_EQ(testing::toolTipAsShown(widget.toolTip()), c.shown);
    EXPECT_EQ(testing::toolTipAsShown(widget.itemData(0, Qt::ToolTipRole).toString()), c.shown);
    QStyleOptionViewItem option;
    option.font = widget.font();
    EXPECT_EQ(InstallationItemDelegate::folderLine(option, widget.model()->index(0, 0), 2000),
              c.shown);
  }
}

TEST(QtControlsTest, GoInertWhenTheirWidgetIsDestroyed) {
  auto widget = std::make_unique<QComboBox>();
  QtComboBox combo(*widget);
  combo.addItemWithObjectValue("one");
  // The adapter outlives its widget here. It has to notice this, since the calls below would
  // otherwise reach a destroyed object; instead adding does nothing and the count is 0.
  widget.reset();

  combo.addItemWithObjectValue("two");
  combo.selectItemAtIndex(0);
  EXPECT_EQ(combo.numberOfItems(), 0);
  EXPECT_EQ(combo.indexOfSelectedItem(), -1);
}

}  // namespace
}  // namespace host::gui
