// The system log: lines for maintainers, never for the user.
#pragma once

#include <string>

namespace platform {

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  // One line; the log adds its own stamp.
  virtual void log(const std::string& message) = 0;
};

}  // namespace platform
