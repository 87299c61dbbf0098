// Notifications delivered on the user-interface thread.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  virtual ~NotificationCenter() = default;
  // Calls handler for each notification called name that object posts. A null object would mean
  // every sender; callers that mean one sender must pass it.
  virtual void addObserver(const void* observer, Handler handler, const std::string& name,
                           const void* object) = 0;
  // Ends every registration of observer.
  virtual void removeObserver(const void* observer) = 0;
  // Calls the matching handlers now, on the calling thread, in the order they were added.
  virtual void postNotification(const Notification& notification) = 0;
};

}  // namespace platform
