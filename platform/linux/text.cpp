// Caseless comparison through ICU's full case folding, the leading integer of a string, and text
// escaped for showing.
#include "platform/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <limits>
#include <string>

namespace platform {
namespace {

// Folds text to code points. A byte that is not part of valid UTF-8 becomes a value beyond the
// last code point (0x110000 + byte), which no valid text folds to, so invalid bytes only ever match
// themselves, also inside a substring search.
std::u32string folded(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      for (std::int32_t b = start; b < i; ++b) out.push_back(0x110000 + bytes[b]);
      continue;
    }
    if (c < 0x80) {  // ASCII folds within ASCII: only A-Z change
      out.push_back(static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
      continue;
    }
    UChar units[U16_MAX_LENGTH];
    std::int32_t unitCount = 0;
    U16_APPEND_UNSAFE(units, unitCount, c);
    // Full folding can grow a character (ß folds to ss); three code points is the most it needs.
    UChar foldedUnits[8];
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t foldedCount =
        u_strFoldCase(foldedUnits, 8, units, unitCount, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
      out.push_back(static_cast<char32_t>(c));
      continue;
    }
    for (std::int32_t k = 0; k < foldedCount;) {
      UChar32 f;
      U16_NEXT(foldedUnits, k, foldedCount, f);
      out.push_back(static_cast<char32_t>(f));
    }
  }
  return out;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char asciiFolded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool asciiEqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiFolded(a[i]) != asciiFolded(b[i])) return false;
  }
  return true;
}

}  // namespace

// Texts that are both ASCII fold as folded() folds them, A-Z alone changing, and are compared so
// without building the folded copies. Only both: other characters fold to ASCII (K, the Kelvin
// sign, folds to k).
bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::size_t characterCount(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t count = 0;
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // An ill-formed sequence may be consumed whole; each of its bytes is a character of its own.
    count += c < 0 ? static_cast<std::size_t>(i - start) : 1;
  }
  return count;
}

std::string_view leadingCharacters(std::string_view text, std::size_t count) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  for (std::size_t taken = 0; taken < count && i < length; ++taken) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // Counted as characterCount counts: each byte of an ill-formed sequence on its own.
    if (c < 0) i = start + 1;
  }
  return text.substr(0, static_cast<std::size_t>(i));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (isAscii(a) && isAscii(b)) return asciiEqualsFolded(a, b);
  return folded(a) == folded(b);
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
  // No bytewise shortcut: an invalid needle byte could match inside a valid character.
  if (needle.empty()) return true;
  if (isAscii(haystack) && isAscii(needle)) {
    for (std::size_t at = 0; at + needle.size() <= haystack.size(); ++at) {
      if (asciiEqualsFolded(haystack.substr(at, needle.size()), needle)) return true;
    }
    return false;
  }
  return folded(haystack).find(folded(needle)) != std::u32string::npos;
}

std::int32_t leadingIntValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate towards the sign's limit so that INT32_MIN itself is reachable.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kMax + 1) break;  // saturated already; the rest cannot change it
  }
  if (negative) return static_cast<std::int32_t>(-value < kMin ? kMin : -value);
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

bool isActingCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string visiblyEscaped(std::string_view text) {
  const auto octal = [](std::string& out, unsigned byte) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "\\%03o", byte & 0xFFu);
    out += digits;
  };
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      for (std::int32_t b = start; b < i; ++b) octal(out, bytes[b]);
    } else if (c == '\\') {
      out += "\\\\";
    } else if (!isActingCharacter(static_cast<char32_t>(c))) {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else if (c >= '\a' && c <= '\r') {
      out += '\\';
      out += "abtnvfr"[c - '\a'];
    } else if (c < 0x80) {
      octal(out, static_cast<unsigned>(c));
    } else {
      char digits[12];
      std::snprintf(digits, sizeof digits, "\\u%04x", static_cast<unsigned>(c));
      out += digits;
    }
  }
  return out;
}

}  // namespace platform
