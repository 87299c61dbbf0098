/*
 * Reports command-line errors and quotes text for use inside such messages.
 */
#include "host/usage.h"

#include <iostream>
#include <nlohmann/json.hpp>

namespace host {

int usageError(std::string_view line) {
  std::cerr << line << '\n';
  return kUsageExitStatus;
}

std::string jsonText(std::string_view text) {
  // An indent of -1 keeps the output on one line; the replace handler stops dump from throwing on
  // invalid UTF-8.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace host
