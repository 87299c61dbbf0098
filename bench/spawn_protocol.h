// What spawn_measured answers for each command it runs for side_by_side.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace bench {

struct Answer {
  std::int32_t ran = 0;  // the command ran and exited
  std::int32_t exitCode = -1;
  double wallMs = 0;  // from fork to wait4
  double cpuMs = 0;   // user and system time
  std::int64_t maxRssKiB = 0;
};

// The pipe between the two carries whole messages; a short read or write is retried.
inline bool readAll(int fd, void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace bench
