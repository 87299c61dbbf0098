// The system log on standard error, each line stamped the way the platform's log stamps it:
// "2026-12-18 11:20:03.123 installpane[4242] message", local time to the millisecond. One message
// is one line: the breaks and controls in it are shown escaped, as visiblyEscaped shows them.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system_log.h"

namespace platform {

class StderrSystemLog : public SystemLog {
 public:
  struct Options {
    // Where the stamped lines go; standard error when null. Must outlive the log.
    std::ostream* stream = nullptr;
    // The stamp's parts; the clock, this program's name and id when left empty.
    std::function<std::chrono::system_clock::time_point()> clock;
    std::string processName;
    long pid = 0;
    // Also keep each message, unstamped, for takeLines.
    bool collectLines = false;
  };

  StderrSystemLog();
  explicit StderrSystemLog(Options options);

  // Safe to call from any thread; lines from two threads never interleave.
  void log(const std::string& message) override;

  // The messages logged since the previous call, oldest first; always empty unless collecting.
  std::vector<std::string> takeLines();

 private:
  std::string stamp() const;

  Options options_;
  std::mutex mutex_;
  std::vector<std::string> collected_;
};

}  // namespace platform
