#include "host/session/json_text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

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
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      // Every byte of an ill-formed sequence on its own, as Python's decoder escapes them.
      for (std::int32_t b = start; b < i; ++b) appendEscape(out, 0xDC00u + bytes[b]);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (const char named = shortEscape(c); named != '\0') {
      out += '\\';
      out += named;
    } else if (platform::isActingCharacter(static_cast<char32_t>(c))) {
      appendEscape(out, static_cast<unsigned>(c));
    } else {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  out += '"';
}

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

}  // namespace host
