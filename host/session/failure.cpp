/*
 * Builds the one-line problem text and writes it to a stream; the fail without a stream passes
 * std::cerr to the other.
 */
#include "host/session/failure.h"

#include <algorithm>
#include <iostream>

namespace host {

std::string problemLine(std::string_view command, std::string_view message) {
  std::string line = "installpane";
  if (!command.empty()) line.append(" ").append(command);
  line.append(": ").append(message);
  // Runs over the finished line, so breaks in command go too; "\r\n" leaves two spaces.
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

int fail(std::string_view command, std::string_view message, int status) {
  return fail(std::cerr, command, message, status);
}

int fail(std::ostream& err, std::string_view command, std::string_view message, int status) {
  err << problemLine(command, message) << '\n';
  return status;
}

}  // namespace host
