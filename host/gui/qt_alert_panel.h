// Modal alerts as Qt message boxes.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/alert_panel.h"

namespace host::gui {

class QtAlertPanel : public platform::AlertPanel {
 public:
  // What runAlertPanel gives for each button, as the platform's alert panel does.
  static constexpr int kDefaultReturn = 1;
  static constexpr int kAlternateReturn = 0;
  static constexpr int kOtherReturn = -1;

  // Alerts are modal and centred over parent, when there is one.
  explicit QtAlertPanel(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  // The title is the window's title and the alert's heading, the message its text. With no
  // captions the alert has exactly one button, the default one, which Enter and Escape press too.
  int runAlertPanel(const std::string& title, const std::string& message,
                    const std::optional<std::string>& defaultButton,
                    const std::optional<std::string>& alternateButton,
                    const std::optional<std::string>& otherButton) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace host::gui
