// How the installpane program reports a wrong command line.
#pragma once

#include <string_view>

namespace host {

// Prints line on stderr and gives kExitUsage.
int usageError(std::string_view line);

}  // namespace host
