/*
 * Reports a bad command line on stderr; the caller passes no newline.
 */
#include "host/commands/usage_error.h"

#include <iostream>

#include "host/session/exit_status.h"

namespace host {

int usageError(std::string_view line) {
  std::cerr << line << '\n';
  return kExitUsage;
}

}  // namespace host
