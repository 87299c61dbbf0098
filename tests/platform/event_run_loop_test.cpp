/*
 * Checks how tasks reach the thread that runs the loop. Threads hand them over with perform, which
 * makes the wake descriptor readable; runOnce or runUntil then runs them on the calling thread and
 * clears the descriptor. Most variables the tasks change are therefore plain ones, touched by that
 * thread alone.
 */
#include "platform/linux/event_run_loop.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>
#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

bool readable(int fd, int timeoutMs = 0) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, timeoutMs) == 1 && (watched.revents & POLLIN) != 0;
}

TEST(EventRunLoop, RunsTasksFromOtherThreadsOnItsOwnThreadInTheirOrder) {
  EventRunLoop loop;
  constexpr int kThreads = 4;
  constexpr int kTasksEach = 200;
  std::vector<std::vector<int>> seen(kThreads);
  // Only a task on the wrong thread would change this, perhaps several at once, so it is atomic
  // where ran is not.
  std::atomic<int> offThread{0};
  const auto loopThread = std::this_thread::get_id();
  int ran = 0;

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kTasksEach; ++i) {
        loop.perform([&, t, i] {
          if (std::this_thread::get_id() != loopThread) ++offThread;
          seen[t].push_back(i);
          ++ran;
        });
      }
    });
  }
  // Waits for all 4 * 200 = 800 tasks. Order is checked per producer below, since tasks of
  // different threads may interleave.
  EXPECT_TRUE(loop.runUntil([&] { return ran == kThreads * kTasksEach; }, 10s));
  for (auto& producer : producers) producer.join();

  EXPECT_EQ(offThread, 0);
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kTasksEach));
    for (int i = 0; i < kTasksEach; ++i) EXPECT_EQ(order[i], i);
  }
}

TEST(EventRunLoop, WakeDescriptorIsReadableExactlyWhileTasksWait) {
  EventRunLoop loop;
  ASSERT_GE(loop.wakeFd(), 0);
  EXPECT_FALSE(readable(loop.wakeFd()));

  loop.perform([] {});
  loop.perform([] {});
  EXPECT_TRUE(readable(loop.wakeFd()));
  // The return value counts the tasks run: both go in one call, however often the descriptor was
  // signalled.
  EXPECT_EQ(loop.runOnce(), 2u);
  EXPECT_FALSE(readable(loop.wakeFd()));

  // A poll that waits on the descriptor wakes when another thread hands over a task.
  std::thread producer([&] {
    std::this_thread::sleep_for(50ms);
    loop.perform([] {});
  });
  EXPECT_TRUE(readable(loop.wakeFd(), 10'000));
  producer.join();
  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_FALSE(readable(loop.wakeFd()));
}

TEST(EventRunLoop, TaskHandedOverByATaskWaitsForTheNextRun) {
  EventRunLoop loop;
  int inner = 0;
  // The inner task is handed over while runOnce is under way. Running it in the same call would
  // let tasks that keep adding tasks hold runOnce forever.
  loop.perform([&] { loop.perform([&] { ++inner; }); });

  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_EQ(inner, 0);
  EXPECT_TRUE(readable(loop.wakeFd()));
  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(loop.runOnce(), 0u);
}

TEST(EventRunLoop, RunUntilGivesUpAtTheTimeoutAndLeavesNothingBehind) {
  EventRunLoop loop;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(loop.runUntil([] { return false; }, 100ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);

  // Tasks that arrive while waiting run, and the wait ends as soon as the condition holds.
  bool done = false;
  std::thread producer([&] {
    std::this_thread::sleep_for(20ms);
    loop.perform([&] { done = true; });
  });
  // The condition turns true after about 20 ms; the 10 s only bound a failing run.
  EXPECT_TRUE(loop.runUntil([&] { return done; }, 10s));
  producer.join();
}

}  // namespace
}  // namespace platform
