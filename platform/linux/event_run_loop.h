// The user-interface thread's run loop: tasks handed over from any thread, run on the thread that
// drives the loop, with a file descriptor a terminal interface can poll beside standard input.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/linux/descriptor.h"
#include "platform/run_loop.h"

namespace platform {

class EventRunLoop : public RunLoop {
 public:
  EventRunLoop();
  ~EventRunLoop() override;
  EventRunLoop(const EventRunLoop&) = delete;
  EventRunLoop& operator=(const EventRunLoop&) = delete;

  void perform(std::function<void()> task) override;

  // Runs the tasks that are pending now, in the order they were handed over; tasks they hand over
  // wait for the next call, so a task that re-posts itself cannot starve the caller. Returns how
  // many ran.
  std::size_t runOnce();

  // Runs tasks as they arrive until done() holds or timeout has passed; done() is checked on the
  // calling thread before waiting and after every batch. Returns whether done() held.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Readable exactly while tasks are pending: poll it beside other descriptors, then call
  // runOnce(). -1 when the system gave no descriptor; the loop still works without one.
  int wakeFd() const { return wakeFd_.get(); }

 private:
  void signalLocked();
  void drainLocked();

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> tasks_;
  Descriptor wakeFd_;
};

}  // namespace platform
