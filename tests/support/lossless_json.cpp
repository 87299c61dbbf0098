#include "tests/support/lossless_json.h"

#include <string>

namespace test_support {
namespace {

// nlohmann refuses lone surrogates; each \udcXX is read as U+10FFXX, a private character written
// as the pair \udbff\udfXX, and turned into its byte afterwards.
constexpr std::string_view kStandInEscape = "\\udbff\\udf";
constexpr std::string_view kStandInLead = "\xf4\x8f\xbe";      // U+10FF80 to U+10FFBF
constexpr std::string_view kStandInLeadHigh = "\xf4\x8f\xbf";  // U+10FFC0 to U+10FFFF

std::string bytesOf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = std::string_view(text).substr(i);
    if (rest.size() >= 4 &&
        (rest.starts_with(kStandInLead) || rest.starts_with(kStandInLeadHigh))) {
      const auto last = static_cast<unsigned char>(rest[3]);
      out += static_cast<char>(0x80 + (rest[2] == kStandInLeadHigh[2] ? 0x40 : 0) + (last & 0x3F));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Keys are restored as well as values. The strings may then be invalid UTF-8, which dump() refuses
// by default.
nlohmann::ordered_json restored(const nlohmann::ordered_json& value) {
  if (value.is_string()) return bytesOf(value.get<std::string>());
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : value) out.push_back(restored(item));
    return out;
  }
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[bytesOf(it.key())] = restored(*it);
    return out;
  }
  return value;
}

}  // namespace

nlohmann::ordered_json parseLosslessJson(std::string_view line) {
  const std::string text(line);
  if (text.find(kStandInEscape) != std::string::npos ||
      text.find(kStandInLead) != std::string::npos ||
      text.find(kStandInLeadHigh) != std::string::npos) {
    return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  }
  std::string standIns;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inString) {
      inString = c == '"';
      standIns += c;
      continue;
    }
    if (c == '"') {
      inString = false;
    } else if (c == '\\' && i + 1 < text.size()) {
      const std::string_view escape = std::string_view(text).substr(i, 6);
      // \udc80 to \udcff: the bytes that may not begin or continue valid UTF-8.
      if (escape.size() == 6 && escape.starts_with("\\udc") &&
          std::string_view("89abcdefABCDEF").find(escape[4]) != std::string_view::npos) {
        standIns += kStandInEscape;
        standIns += escape.substr(4);
        i += 5;
        continue;
      }
      // The backslash and the character after it are copied together, so that an escaped quote
      // does not end the string and the second half of an escaped backslash does not begin a new
      // escape.
      standIns += c;
      standIns += text[++i];
      continue;
    }
    standIns += c;
  }
  const nlohmann::ordered_json parsed =
      nlohmann::ordered_json::parse(standIns, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return parsed;
  return restored(parsed);
}

}  // namespace test_support
