#include "platform/linux/local_notification_center.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {

struct LocalNotificationCenter::Registration {
  const void* observer;
  Handler handler;
  std::string name;
  const void* object;
  // Read by posts already under way on other threads, which hold the registration past removal.
  std::atomic<bool> removed{false};

  bool matches(const Notification& notification) const {
    return name == notification.name && (object == nullptr || object == notification.object);
  }
};

void LocalNotificationCenter::addObserver(const void* observer, Handler handler,
                                          const std::string& name, const void* object) {
  if (!handler) return;
  auto registration = std::make_shared<Registration>();
  registration->observer = observer;
  registration->handler = std::move(handler);
  registration->name = name;
  registration->object = object;
  std::lock_guard lock(mutex_);
  registrations_.push_back(std::move(registration));
}

void LocalNotificationCenter::removeObserver(const void* observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(registrations_, [observer](const std::shared_ptr<Registration>& registration) {
    if (registration->observer != observer) return false;
    registration->removed = true;
    return true;
  });
}

void LocalNotificationCenter::postNotification(const Notification& notification) {
  // Handlers run without the lock, so that they may register and remove; the snapshot keeps each
  // handler alive while it runs, even when it removes itself.
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& registration : registrations_) {
      if (registration->matches(notification)) matching.push_back(registration);
    }
  }
  for (const auto& registration : matching) {
    if (!registration->removed) registration->handler(notification);
  }
}

}  // namespace platform
