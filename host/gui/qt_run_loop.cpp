#include "host/gui/qt_run_loop.h"

#include <QMetaObject>

namespace host::gui {

void QtRunLoop::perform(std::function<void()> task) {
  // A queued call posts an event to the receiver's thread, which Qt allows from any thread.
  QMetaObject::invokeMethod(
      &receiver_, [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

}  // namespace host::gui
