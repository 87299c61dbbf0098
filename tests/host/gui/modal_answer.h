// Answers a modal dialog from inside its own event loop, as a person at the screen would.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace host::gui::testing {

// Calls answer once with the next modal dialog, when it is on screen. Nothing happens when no
// dialog comes within a few seconds.
inline void whenModal(std::function<void(QWidget&)> answer) {
  auto* timer = new QTimer(qApp);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer = std::move(answer)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog && dialog->isVisible()) {
      timer->stop();
      timer->deleteLater();
      answer(*dialog);
    } else if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

}  // namespace host::gui::testing
