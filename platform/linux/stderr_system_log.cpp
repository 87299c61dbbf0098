#include "platform/linux/stderr_system_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string_view>
#include <utility>

#include "platform/text.h"

namespace platform {

StderrSystemLog::StderrSystemLog() : StderrSystemLog(Options{}) {}

StderrSystemLog::StderrSystemLog(Options options) : options_(std::move(options)) {
  if (options_.stream == nullptr) options_.stream = &std::cerr;
  if (!options_.clock) options_.clock = [] { return std::chrono::system_clock::now(); };
  if (options_.processName.empty()) options_.processName = program_invocation_short_name;
  if (options_.pid == 0) options_.pid = static_cast<long>(::getpid());
}

std::string StderrSystemLog::stamp() const {
  using namespace std::chrono;
  const system_clock::time_point now = options_.clock();
  const std::time_t seconds = system_clock::to_time_t(floor<std::chrono::seconds>(now));
  const auto millis = floor<milliseconds>(now - floor<std::chrono::seconds>(now)).count();
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[96];
  const int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", local.tm_year + 1900,
                    local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                    static_cast<int>(millis));
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0) +
         options_.processName + "[" + std::to_string(options_.pid) + "] ";
}

void StderrSystemLog::log(const std::string& message) {
  // Stamped under the lock, so the stream's lines are in the order of their stamps.
  const std::lock_guard lock(mutex_);
  // Like the platform's log, a line break is added only when the message does not end in one.
  // Any other break or control comes from a name or path, and is escaped: a message naming a
  // folder "x\n2026-… installpane[1] …" must not stamp a line of its own.
  std::string_view text = message;
  if (text.ends_with('\n')) text.remove_suffix(1);
  const std::string line = stamp() + visiblyEscaped(text) + '\n';
  *options_.stream << line << std::flush;
  if (options_.collectLines) collected_.push_back(message);
}

std::vector<std::string> StderrSystemLog::takeLines() {
  const std::lock_guard lock(mutex_);
  return std::exchange(collected_, {});
}

}  // namespace platform
