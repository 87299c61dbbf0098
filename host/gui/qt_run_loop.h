// The user-interface thread's run loop over Qt's event loop.
#pragma once

#include <QObject>
#include <functional>

#include "platform/run_loop.h"

namespace host::gui {

// Tasks run on the thread that made the run loop, in the order they were handed over, whenever
// that thread's Qt event loop runs. Tasks still waiting when the run loop goes are dropped; no
// thread may hand it work once its destruction has begun.
class QtRunLoop : public platform::RunLoop {
 public:
  QtRunLoop() = default;
  QtRunLoop(const QtRunLoop&) = delete;
  QtRunLoop& operator=(const QtRunLoop&) = delete;

  void perform(std::function<void()> task) override;

 private:
  QObject receiver_;
};

}  // namespace host::gui
