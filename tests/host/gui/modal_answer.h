// Answers modal dialogs from inside their own event loops, as a person at the screen would.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace host::gui::testing {

// While it lives, calls answer with each modal dialog that is on screen, again on each tick until
// the answer has closed it.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || !dialog->isVisible() || answering_) return;
      answering_ = true;
      ++answers_;
      answer_(*dialog);
      answering_ = false;
    });
    timer_.start(10);
  }
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  int answers() const { return answers_; }

 private:
  std::function<void(QWidget&)> answer_;
  QTimer timer_;
  bool answering_ = false;
  int answers_ = 0;
};

}  // namespace host::gui::testing
