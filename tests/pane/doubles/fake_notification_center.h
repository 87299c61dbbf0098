// A notification center that delivers at once, as the platform's does on the posting thread.
#pragma once

#include <string>
#include <vector>

#include "platform/notification_center.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Keeps registrations in the order they were added and runs the matching handlers before
// postNotification returns.
class FakeNotificationCenter : public platform::NotificationCenter {
 public:
  struct Registration {
    const void* observer;
    Handler handler;
    std::string name;
    const void* object;
  };

  explicit FakeNotificationCenter(Journal& journal) : journal_(journal) {}

  void addObserver(const void* observer, Handler handler, const std::string& name,
                   const void* object) override {
    journal_.record("center.addObserver(" + name + ", " + (object ? "object" : "<null>") + ")");
    // Nothing checks for duplicates: an observer added twice for one name is called twice, and
    // removeObserver drops both entries.
    registrations.push_back({observer, std::move(handler), name, object});
  }
  void removeObserver(const void* observer) override {
    journal_.record("center.removeObserver()");
    std::erase_if(registrations,
                  [observer](const Registration& each) { return each.observer == observer; });
  }
  void postNotification(const platform::Notification& notification) override {
    journal_.record("center.postNotification(" + notification.name + ")");
    // A handler may change the registrations; deliver to those present at the post.
    std::vector<Handler> matching;
    for (const Registration& each : registrations) {
      // A registration without an object accepts any sender; one made for query A is skipped when
      // query B posts under the same name.
      if (each.name == notification.name && (!each.object || each.object == notification.object)) {
        matching.push_back(each.handler);
      }
    }
    // These are copies, so a handler removed by an earlier one in this post still runs, and one
    // added now waits for the next post.
    for (const Handler& handler : matching) handler(notification);
  }

  std::vector<Registration> registrations;

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
