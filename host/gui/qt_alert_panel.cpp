/*
 * Each alert gets a message box of its own, which runs modally until it is answered; the button
 * that closed it becomes one of three return codes. The pane's texts pass through drawnPaneText
 * before Qt sees them. Which button was pressed is told by comparing pointers, so neither captions
 * nor roles have to differ for the answer to be right.
 */
#include "host/gui/qt_alert_panel.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "host/gui/ui_text.h"
#include "host/session/wizard.h"

namespace host::gui {

int QtAlertPanel::runAlertPanel(const std::string& givenTitle, const std::string& givenMessage,
                                const std::optional<std::string>& givenDefaultButton,
                                const std::optional<std::string>& givenAlternateButton,
                                const std::optional<std::string>& givenOtherButton) {
  // A missing caption stays missing, which is not the same as an empty one: an empty caption still
  // makes a button.
  const auto drawn = [](const std::optional<std::string>& text) {
    return text ? std::optional(drawnPaneText(*text)) : std::nullopt;
  };
  const std::string title = drawnPaneText(givenTitle);
  const std::string message = drawnPaneText(givenMessage);
  const std::optional<std::string> defaultButton = drawn(givenDefaultButton);
  const std::optional<std::string> alternateButton = drawn(givenAlternateButton);
  const std::optional<std::string> otherButton = drawn(givenOtherButton);
  // parent_ is a QPointer: if the window has been destroyed it reads as null, and the box is shown
  // without a parent.
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString(),
                  QMessageBox::NoButton, parent_);
  // The texts come from a string table and name folders: they are never markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(title));
  box.setInformativeText(QString::fromStdString(message));
  // A message box is as narrow as Qt's guess at a short text, so a message wrapped inside the
  // application's name; its label gets the width of its longest line, up to a bound.
  for (QLabel* label : box.findChildren<QLabel*>()) {
    // The box gives no access to its labels, so the message's label is known by the text it shows.
    if (label->text() != box.informativeText()) continue;
    constexpr int kWidest = 520;
    int textWidth = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
      textWidth = std::max(textWidth, label->fontMetrics().horizontalAdvance(line));
    }
    label->setMinimumWidth(std::min(textWidth, kWidest));
  }

  QPushButton* defaultPush =
      defaultButton ? box.addButton(QString::fromStdString(*defaultButton), QMessageBox::AcceptRole)
                    : box.addButton(uiText("OK"), QMessageBox::AcceptRole);
  QPushButton* alternatePush =
      alternateButton
          ? box.addButton(QString::fromStdString(*alternateButton), QMessageBox::RejectRole)
          : nullptr;
  QPushButton* otherPush =
      otherButton ? box.addButton(QString::fromStdString(*otherButton), QMessageBox::ActionRole)
                  : nullptr;
  box.setDefaultButton(defaultPush);
  // Escape answers with the alternate button where there is one, giving 0, and otherwise with the
  // default one, giving 1, even if there is an other button.
  box.setEscapeButton(alternatePush ? alternatePush : defaultPush);
  box.setAccessibleName(QString::fromStdString(title));
  box.setAccessibleDescription(QString::fromStdString(message));

  box.exec();
  const QAbstractButton* pressed = box.clickedButton();
  // With no button recorded, pressed is null and would equal the null pointer of a button that was
  // not added; the null checks make that case the default return.
  if (pressed != nullptr && pressed == alternatePush) return kAlternateReturn;
  if (pressed != nullptr && pressed == otherPush) return kOtherReturn;
  return kDefaultReturn;
}

}  // namespace host::gui
