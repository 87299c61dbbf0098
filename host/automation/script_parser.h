// The automation interface's command lines, read into commands. A pure function of one line, so
// that any input, however malformed, gives a command or an error and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace host {

struct ScriptCommand {
  enum class Kind {
    kTitle,
    kEnter,        // direction
    kEnterNoWait,  // forward
    kWait,
    kChoose,  // index
    kType,    // argument: the typed text
    kBrowse,  // argument: the confirmed path, none for a cancelled panel
    kForward,
    kBack,
    kTarget,  // argument: the destination, none for no target volume
    kState,
    kQuit,
  };

  Kind kind = Kind::kState;
  std::int32_t direction = 0;
  long index = 0;
  std::optional<std::string> argument;

  bool operator==(const ScriptCommand&) const = default;
};

struct ScriptError {
  std::string message;

  bool operator==(const ScriptError&) const = default;
};

// A line of nothing but white space; it asks for nothing and gets no answer.
struct BlankLine {
  bool operator==(const BlankLine&) const = default;
};

using ScriptLine = std::variant<BlankLine, ScriptCommand, ScriptError>;

// line is without its line break; a trailing carriage return is dropped. The command word ends at
// the first space; an argument is everything after that space, as it stands, so paths may hold
// spaces.
ScriptLine parseScriptLine(std::string_view line);

}  // namespace host
