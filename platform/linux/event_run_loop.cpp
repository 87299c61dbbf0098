// An eventfd counter mirrors the queue: non-zero while tasks wait, cleared when the last one is
// taken.
#include "platform/linux/event_run_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace platform {

EventRunLoop::EventRunLoop() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventRunLoop::~EventRunLoop() = default;

void EventRunLoop::perform(std::function<void()> task) {
  if (!task) return;
  {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = tasks_.empty();
    tasks_.push_back(std::move(task));
    if (wasEmpty) signalLocked();
  }
  arrived_.notify_all();
}

std::size_t EventRunLoop::runOnce() {
  std::size_t pending;
  {
    std::lock_guard lock(mutex_);
    pending = tasks_.size();
  }
  // One task at a time, so that a task that throws leaves the rest queued rather than lost.
  std::size_t ran = 0;
  for (; ran < pending; ++ran) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) break;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      if (tasks_.empty()) drainLocked();
    }
    task();
  }
  return ran;
}

bool EventRunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
        return done();
      }
    }
    runOnce();
  }
  return true;
}

void EventRunLoop::signalLocked() {
  if (!wakeFd_.valid()) return;
  const std::uint64_t one = 1;
  // The counter cannot overflow: it is only ever raised from zero.
  [[maybe_unused]] const auto written = write(wakeFd_.get(), &one, sizeof one);
}

void EventRunLoop::drainLocked() {
  if (!wakeFd_.valid()) return;
  std::uint64_t count;
  [[maybe_unused]] const auto read = ::read(wakeFd_.get(), &count, sizeof count);
}

}  // namespace platform
