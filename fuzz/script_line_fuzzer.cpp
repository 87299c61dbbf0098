// The automation interface's line parser on arbitrary bytes. Every line gives a blank, a command or
// an error with a message; a command written back in its plainest form reads as the same command;
// and the carriage return of a CRLF line break never changes the reading.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "host/automation/script_parser.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

using host::ScriptCommand;
using Kind = ScriptCommand::Kind;

std::string written(const ScriptCommand& command) {
  switch (command.kind) {
    case Kind::kTitle:
      return "title";
    case Kind::kEnter:
      return command.direction == 0 ? "enter" : "enter back";
    case Kind::kEnterNoWait:
      return "enter-nowait";
    case Kind::kWait:
      return "wait";
    case Kind::kChoose:
      return "choose " + std::to_string(command.index);
    case Kind::kType:
      return "type " + command.argument.value_or("");
    case Kind::kBrowse:
      return command.argument ? "browse " + *command.argument : "browse";
    case Kind::kForward:
      return "forward";
    case Kind::kBack:
      return "back";
    case Kind::kTarget:
      return "target " + command.argument.value_or("none");
    case Kind::kState:
      return "state";
    case Kind::kQuit:
      return "quit";
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const host::ScriptLine parsed = host::parseScriptLine(line);
  // One carriage return is a line break's; a second is part of the line.
  if (!line.ends_with('\r')) check(host::parseScriptLine(line + "\r") == parsed);

  std::string_view text = line;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  const bool blank = text.find_first_not_of(" \t") == std::string_view::npos;
  check(std::holds_alternative<host::BlankLine>(parsed) == blank);
  if (const auto* error = std::get_if<host::ScriptError>(&parsed)) check(!error->message.empty());
  if (const auto* command = std::get_if<ScriptCommand>(&parsed)) {
    check(command->index >= 0);
    // An argument is the rest of the line as it stands.
    if (command->argument && !command->argument->empty()) check(text.ends_with(*command->argument));
    // An argument that ends in a carriage return can only be given with a CRLF line break.
    const std::string again = written(*command);
    if (!again.ends_with('\r')) check(host::parseScriptLine(again) == parsed);
    check(host::parseScriptLine(again + "\r") == parsed);
  }
  return 0;
}
