// JSON as the program writes it, for a person or a program to read: one line, keys in the order
// they were set. Text that is valid UTF-8 is kept as it is, with the characters that the terminal
// shows escaped (platform::forEachShownPiece) written as \uXXXX, or as a pair of them beyond the
// first plane; each byte that is not part of valid UTF-8 is written as \udcXX,
// the lone surrogate that Python's "surrogateescape" gives it, which no valid text can produce.
// So two different names never give the same text, and os.fsencode(json.loads(line)[...]) gives
// back a path's bytes.
#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// text as a JSON string, quoted, so that an argument named in a message cannot break it over
// lines or pass for another.
std::string jsonText(std::string_view text);

// value on one line, without its line break.
std::string jsonLine(const nlohmann::ordered_json& value);

// value on one line of out, the answer of a subcommand that prints JSON.
void writeJsonLine(std::ostream& out, const nlohmann::ordered_json& value);

// value, or null where there is none.
template <typename T>
nlohmann::ordered_json orNull(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace host
