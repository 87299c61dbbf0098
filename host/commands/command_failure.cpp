/*
 * Builds the whole line before printing, so that line breaks are flattened in command and message
 * alike, then returns status for the caller to pass on.
 */
#include "host/commands/command_failure.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace host {

int fail(std::string_view command, std::string_view message, int status) {
  std::string line = "installpane";
  if (!command.empty()) line.append(" ").append(command);
  line.append(": ").append(message);
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::cerr << line << '\n';
  return status;
}

}  // namespace host
