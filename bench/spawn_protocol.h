// What spawn_measured answers for each command it runs for side_by_side.
#pragma once

#include <cstdint>

namespace bench {

struct Answer {
  std::int32_t ran = 0;  // the command ran and exited
  std::int32_t exitCode = -1;
  double wallMs = 0;  // from fork to wait4
  double cpuMs = 0;   // user and system time
  std::int64_t maxRssKiB = 0;
};

}  // namespace bench
