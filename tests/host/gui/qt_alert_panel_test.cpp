/*
 * Runs real alerts of QtAlertPanel and checks what they show and which value they return. Because
 * runAlertPanel holds the test until its dialog is closed, each test first sets up a
 * ModalAnswerer, whose callback receives the open dialog, notes what is needed and then presses a
 * key or a button. The checks on the notes and on the result follow once the call has returned.
 */
#include "host/gui/qt_alert_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/host/gui/modal_answer.h"
#include "tests/host/gui/qt_printers.h"

namespace host::gui {
namespace {

using testing::ModalAnswerer;

// Holds copies of the dialog's texts, taken while it is open, so that the checks need not touch
// the dialog after the call.
struct Seen {
  QString windowTitle;
  QString text;
  QString informativeText;
  QStringList buttons;
  QString defaultButton;
};

Seen look(QWidget& dialog) {
  Seen seen;
  auto* box = qobject_cast<QMessageBox*>(&dialog);
  // Any dialog that is not a message box leaves the fields empty, so the expectations fail instead
  // of a null pointer being followed.
  if (!box) return seen;
  seen.windowTitle = box->windowTitle();
  seen.text = box->text();
  seen.informativeText = box->informativeText();
  for (QAbstractButton* button : box->buttons()) seen.buttons.append(button->text());
  if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
  return seen;
}

TEST(QtAlertPanelTest, WithoutCaptionsShowsTitleMessageAndOneDefaultButton) {
  QtAlertPanel panel;
  Seen seen;
  ModalAnswerer answerer([&](QWidget& dialog) {
    seen = look(dialog);
    QTest::keyClick(&dialog, Qt::Key_Return);
  });

  const int result = panel.runAlertPanel("Error", "Please select an <i>application</i>.",
                                         std::nullopt, std::nullopt, std::nullopt);

  EXPECT_EQ(result, QtAlertPanel::kDefaultReturn);
  EXPECT_EQ(seen.windowTitle, "Error");
  EXPECT_EQ(seen.text, "Error");
  EXPECT_EQ(seen.informativeText, "Please select an <i>application</i>.");
  // Stops the test here if there is no button, as first() needs a list that is not empty.
  ASSERT_EQ(seen.buttons.size(), 1);
  EXPECT_EQ(seen.defaultButton, seen.buttons.first());
}

// Qt sizes a message box for a short text, so a sentence broke inside the application's name.
TEST(QtAlertPanelTest, AMessageOfOneLineIsShownOnOneLine) {
  const QString message = QStringLiteral("The selected item is not a copy of InDesign CC 2014.");
  QtAlertPanel panel;
  int labelWidth = 0;
  // Starts below zero so that a label that is not found fails the assertion further down; with the
  // width check alone, 0 >= -1 would pass.
  int textWidth = -1;
  ModalAnswerer answerer([&](QWidget& dialog) {
    // This is the object name Qt itself gives the label of the informative text.
    if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      labelWidth = label->width();
      textWidth = label->fontMetrics().horizontalAdvance(message);
    }
    QTest::keyClick(&dialog, Qt::Key_Return);
  });
  panel.runAlertPanel("Error", message.toStdString(), std::nullopt, std::nullopt, std::nullopt);
  ASSERT_GT(textWidth, 0) << "the message's label was not found";
  EXPECT_GE(labelWidth, textWidth);
}

TEST(QtAlertPanelTest, EscapeDismissesAOneButtonAlert) {
  QtAlertPanel panel;
  // Qt lets Escape press the button of a message box that has only one.
  ModalAnswerer answerer([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(
      panel.runAlertPanel("Warning", "Already listed.", std::nullopt, std::nullopt, std::nullopt),
      QtAlertPanel::kDefaultReturn);
  EXPECT_EQ(answerer.answers(), 1);
}

TEST(QtAlertPanelTest, GivesWhichOfItsCaptionedButtonsWasPressed) {
  struct Case {
    QString press;
    int result;
  };
  // Each round opens a new alert and presses another caption, so the three return values are told
  // apart by button and not by order.
  for (const Case& c :
       {Case{"Keep", QtAlertPanel::kDefaultReturn}, Case{"Discard", QtAlertPanel::kAlternateReturn},
        Case{"Later", QtAlertPanel::kOtherReturn}}) {
    QtAlertPanel panel;
    Seen seen;
    ModalAnswerer answerer([&](QWidget& dialog) {
      seen = look(dialog);
      for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // Buttons are found by their text, so the captions of a case have to differ from each
        // other.
        if (button->text() == c.press) button->click();
      }
    });
    EXPECT_EQ(panel.runAlertPanel("Title", "Message", "Keep", "Discard", "Later"), c.result)
        << c.press.toStdString();
    EXPECT_EQ(seen.buttons.size(), 3);
    EXPECT_EQ(seen.defaultButton, "Keep");
  }
}

}  // namespace
}  // namespace host::gui
