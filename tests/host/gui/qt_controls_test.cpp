#include "host/gui/qt_controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/host/gui/qt_printers.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class QtComboBoxTest : public ::testing::Test {
 protected:
  QtComboBoxTest() {
    widget.setEditable(true);
    widget.show();
  }

  QComboBox widget;
  QtComboBox combo{widget};
  QSignalSpy activations{&widget, &QComboBox::activated};
};

TEST_F(QtComboBoxTest, KeepsItemsInOrderAndSelectsNothingByAdding) {
  combo.addItemsWithObjectValues({"InDesign CC 2014", "InDesign CC 2014 (1)"});
  combo.addItemWithObjectValue("InDesign CC 2014 (2)");

  EXPECT_EQ(combo.numberOfItems(), 3);
  EXPECT_THAT(combo.objectValues(),
              ElementsAre("InDesign CC 2014", "InDesign CC 2014 (1)", "InDesign CC 2014 (2)"));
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
  QTest::keyClick(&widget, Qt::Key_Down);
  ASSERT_EQ(activations.count(), 1);
  EXPECT_EQ(activations.at(0).at(0).toInt(), 2);
  EXPECT_EQ(combo.indexOfSelectedItem(), 2);
}

TEST_F(QtComboBoxTest, AnIndexOutsideTheItemsLeavesNoneSelected) {
  combo.addItemsWithObjectValues({"only"});
  for (long index : {1L, -1L, 7L}) {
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
  EXPECT_EQ(widget.placeholderText(), "typed");
}

TEST_F(QtComboBoxTest, NotSelectableMakesAPlainDropDownKeepingItemsAndSelection) {
  combo.addItemsWithObjectValues({"one", "two"});
  combo.selectItemAtIndex(1);
  combo.setSelectable(false);

  EXPECT_FALSE(widget.isEditable());
  EXPECT_EQ(widget.lineEdit(), nullptr);
  EXPECT_THAT(combo.objectValues(), ElementsAre("one", "two"));
  EXPECT_EQ(combo.indexOfSelectedItem(), 1);
  EXPECT_EQ(activations.count(), 0);

  combo.setSelectable(true);
  ASSERT_NE(widget.lineEdit(), nullptr);
  EXPECT_TRUE(widget.lineEdit()->isReadOnly());
  EXPECT_EQ(widget.lineEdit()->text(), "two");
  EXPECT_EQ(combo.indexOfSelectedItem(), 1);
}

TEST_F(QtComboBoxTest, NoToolTipRemovesIt) {
  combo.setToolTip("/Applications/Acme InDesign CC 2014");
  EXPECT_EQ(widget.toolTip(), "/Applications/Acme InDesign CC 2014");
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
  EXPECT_EQ(line.cursorPosition(), 0);
}

TEST(QtControlsTest, GoInertWhenTheirWidgetIsDestroyed) {
  auto widget = std::make_unique<QComboBox>();
  QtComboBox combo(*widget);
  combo.addItemWithObjectValue("one");
  widget.reset();

  combo.addItemWithObjectValue("two");
  combo.selectItemAtIndex(0);
  EXPECT_EQ(combo.numberOfItems(), 0);
  EXPECT_EQ(combo.indexOfSelectedItem(), -1);
}

}  // namespace
}  // namespace host::gui
