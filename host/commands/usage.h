// How the installpane program reports a wrong command line.
#pragma once

#include <string>
#include <string_view>

#include "host/session/exit_status.h"
#include "host/session/json_text.h"

namespace host {

inline constexpr int kUsageExitStatus = kExitUsage;

// Prints line on stderr and gives kUsageExitStatus.
int usageError(std::string_view line);

}  // namespace host
