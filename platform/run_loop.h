// The user-interface thread's run loop, through which other threads hand it work.
#pragma once

#include <functional>

namespace platform {

class RunLoop {
 public:
  virtual ~RunLoop() = default;
  // Safe from any thread: runs task later on the run loop's own thread.
  virtual void perform(std::function<void()> task) = 0;
};

}  // namespace platform
