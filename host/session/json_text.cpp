/*
 * Turns JSON values and plain text into one line of JSON. The recursive append walks a value and
 * hands its keys and strings to appendText, which escapes them piece by piece as
 * platform::forEachShownPiece cuts them. The line is built whole in a string before writeJsonLine
 * passes it to a stream.
 */
#include "host/session/json_text.h"

#include <unicode/utf16.h>

#include <cstdint>
#include <cstdio>
#include <ostream>

#include "platform/text.h"

namespace host {
namespace {

void appendEscape(std::string& out, unsigned unit) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "\\u%04x", unit);
  out += digits;
}

// The letter of JSON's two-character escape for c, or '\0' when it has none.
char shortEscape(UChar32 c) {
  switch (c) {
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return '\0';
  }
}

void appendText(std::string& out, std::string_view text) {
  out += '"';
  platform::forEachShownPiece(text, [&](const platform::ShownPiece& piece) {
    switch (piece.kind) {
      case platform::ShownPiece::Kind::kKept:
        for (const char c : piece.bytes) {
          // A kept piece may still hold JSON's own delimiters, so a"b becomes a\"b here.
          if (c == '"' || c == '\\') out += '\\';
          out += c;
        }
        break;
      case platform::ShownPiece::Kind::kStrayByte:
        // Every byte of an ill-formed sequence on its own, as Python's decoder escapes them.
        appendEscape(out, 0xDC00u + piece.character);
        break;
      case platform::ShownPiece::Kind::kCharacter:
        if (const char named = shortEscape(static_cast<UChar32>(piece.character)); named != '\0') {
          out += '\\';
          out += named;
        } else if (piece.character > 0xFFFF) {
          // JSON spells a character beyond the first plane as its UTF-16 pair.
          appendEscape(out, U16_LEAD(piece.character));
          appendEscape(out, U16_TRAIL(piece.character));
        } else {
          appendEscape(out, static_cast<unsigned>(piece.character));
        }
        break;
    }
  });
  out += '"';
}

// Strings and keys go through appendText and not dump(), which by default throws on ill-formed
// UTF-8. Each nested level of the value is one more level of recursion.
void append(std::string& out, const nlohmann::ordered_json& value) {
  if (value.is_string()) {
    appendText(out, value.get_ref<const std::string&>());
  } else if (value.is_object()) {
    out += '{';
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it != value.begin()) out += ',';
      appendText(out, it.key());
      out += ':';
      append(out, it.value());
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (it != value.begin()) out += ',';
      append(out, *it);
    }
    out += ']';
  } else {
    // Numbers, booleans and null hold no text.
    out += value.dump();
  }
}

}  // namespace

std::string jsonText(std::string_view text) {
  std::string out;
  appendText(out, text);
  return out;
}

std::string jsonLine(const nlohmann::ordered_json& value) {
  std::string out;
  append(out, value);
  return out;
}

// The line break does not flush the stream; for std::cout, standardOutputWritten does that and
// reports a failure.
void writeJsonLine(std::ostream& out, const nlohmann::ordered_json& value) {
  out << jsonLine(value) << '\n';
}

}  // namespace host
