/*
 * Exercises a notification center through one fixture: observe() registers handlers that append
 * their tag to calls, a post runs the matching ones, and the test compares calls with the tags
 * expected. The cases cover matching by name and sender, removal of an observer, and changes made
 * from inside a running handler. Because calls keeps growing, a test that posts more than once
 * clears it between posts.
 */
#include "platform/linux/local_notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

class LocalNotificationCenterTest : public ::testing::Test {
 protected:
  // Registers observer under tag; the handler appends the tag to calls.
  void observe(const void* observer, const std::string& tag, const std::string& name,
               const void* object) {
    center.addObserver(
        observer, [this, tag](const Notification&) { calls.push_back(tag); }, name, object);
  }

  LocalNotificationCenter center;
  std::vector<std::string> calls;
  // Only the addresses of these integers matter; they tell observers and senders apart, and the
  // values are never read.
  int first = 0, second = 0, third = 0;  // observers
  int senderA = 0, senderB = 0;          // senders
};

TEST_F(LocalNotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
  observe(&second, "second-any", "Finished", nullptr);
  observe(&first, "first-A", "Finished", &senderA);
  observe(&third, "third-B", "Finished", &senderB);
  observe(&first, "first-other-name", "Started", &senderA);

  struct Case {
    std::string name;
    const void* sender;
    std::vector<std::string> expected;
  };
  // A null object at registration accepts any sender, but a null sender in a post reaches only
  // registrations that named none: posting Finished with nullptr gives second-any, not first-A or
  // third-B.
  const std::vector<Case> cases = {
      {"Finished", &senderA, {"second-any", "first-A"}},
      {"Finished", &senderB, {"second-any", "third-B"}},
      {"Finished", nullptr, {"second-any"}},
      {"Started", &senderA, {"first-other-name"}},
      {"Started", &senderB, {}},
      {"Unknown", &senderA, {}},
  };
  for (const auto& c : cases) {
    calls.clear();
    center.postNotification({c.name, c.sender});
    EXPECT_EQ(calls, c.expected) << c.name;
  }
}

TEST_F(LocalNotificationCenterTest, RemovalEndsEveryRegistrationOfThatObserverOnly) {
  observe(&first, "first-A", "Finished", &senderA);
  observe(&first, "first-any", "Finished", nullptr);
  observe(&second, "second", "Finished", nullptr);
  // One call drops both registrations of first, although they differ in object.
  center.removeObserver(&first);
  center.postNotification({"Finished", &senderA});
  EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(LocalNotificationCenterTest, RemovalDuringDeliveryIsSafeAndTakesEffectAtOnce) {
  // The first handler removes itself and the third observer; the second was added meanwhile.
  center.addObserver(
      &first,
      [this](const Notification&) {
        calls.push_back("first");
        center.removeObserver(&first);
        center.removeObserver(&third);
        observe(&second, "second-late", "Finished", nullptr);
      },
      "Finished", nullptr);
  observe(&third, "third", "Finished", nullptr);

  // third is still registered when this post begins but is removed before its turn, and
  // second-late joins too late, so neither may run.
  center.postNotification({"Finished", &senderA});
  EXPECT_EQ(calls, std::vector<std::string>{"first"});

  calls.clear();
  center.postNotification({"Finished", &senderA});
  EXPECT_EQ(calls, std::vector<std::string>{"second-late"});
}

}  // namespace
}  // namespace platform
