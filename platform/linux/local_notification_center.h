// The process's notification center: observers by name and sender, called on the posting thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/notification_center.h"

namespace platform {

// Safe to use from several threads. A post calls the observers registered when it began, in the
// order they were added; one removed meanwhile, also by an earlier handler of the same post, is not
// called. A handler may add and remove observers, its own registration included.
class LocalNotificationCenter : public NotificationCenter {
 public:
  void addObserver(const void* observer, Handler handler, const std::string& name,
                   const void* object) override;
  void removeObserver(const void* observer) override;
  void postNotification(const Notification& notification) override;

 private:
  struct Registration;

  std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace platform
