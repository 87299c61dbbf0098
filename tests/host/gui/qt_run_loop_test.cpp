/*
 * Checks that QtRunLoop carries work handed to it on other threads over to the thread it was made
 * on. The work waits until that thread's event loop runs, and what still waits when the run loop
 * is destroyed is dropped.
 */
#include "host/gui/qt_run_loop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <thread>
#include <vector>

namespace host::gui {
namespace {

TEST(QtRunLoopTest, RunsWorkFromOtherThreadsOnItsOwnThreadInOrder) {
  QtRunLoop runLoop;
  constexpr int kThreads = 4;
  constexpr int kTasksEach = 50;
  // Needs no lock, as the tasks that write here all run on the test's own thread. There is one
  // list for each posting thread because only the order within a thread is fixed.
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<bool> onOwnThread;
  QThread* const own = QThread::currentThread();

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTasksEach; ++i) {
        runLoop.perform([&, t, i] {
          seen[static_cast<std::size_t>(t)].push_back(i);
          onOwnThread.push_back(QThread::currentThread() == own);
        });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Nothing runs until the event loop does.
  EXPECT_TRUE(onOwnThread.empty());

  // Runs the event loop until all 4 * 50 = 200 tasks are done, or gives up after five seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return onOwnThread.size() == kThreads * kTasksEach; }, 5000));
  ASSERT_EQ(onOwnThread.size(), static_cast<std::size_t>(kThreads * kTasksEach));
  EXPECT_EQ(std::count(onOwnThread.begin(), onOwnThread.end(), false), 0);
  for (const std::vector<int>& fromOneThread : seen) {
    ASSERT_EQ(fromOneThread.size(), static_cast<std::size_t>(kTasksEach));
    EXPECT_TRUE(std::is_sorted(fromOneThread.begin(), fromOneThread.end()));
  }
}

TEST(QtRunLoopTest, DropsWorkStillWaitingWhenItGoes) {
  bool ran = false;
  {
    QtRunLoop runLoop;
    runLoop.perform([&] { ran = true; });
  }
  // Would run the task if it were still queued after its run loop is gone.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace host::gui
