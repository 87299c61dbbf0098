// How the installpane program reports a wrong command line.
#pragma once

#include <string>
#include <string_view>

#include "host/exit_status.h"

namespace host {

inline constexpr int kUsageExitStatus = kExitUsage;

// Prints line on stderr and gives kUsageExitStatus.
int usageError(std::string_view line);

// text as a JSON string: quoted, escaped, invalid UTF-8 replaced by U+FFFD, so an argument named in
// a message can never break it over lines.
std::string jsonText(std::string_view text);

}  // namespace host
