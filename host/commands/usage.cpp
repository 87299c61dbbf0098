/*
 * Ends a rejected command line with a stderr message, newline added here, and an exit status.
 */
#include "host/commands/usage.h"

#include <iostream>

namespace host {

int usageError(std::string_view line) {
  std::cerr << line << '\n';
  return kUsageExitStatus;
}

}  // namespace host
