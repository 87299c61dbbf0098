#include "platform/linux/xml_value_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>

namespace platform {
namespace {

// Where each run of the ten decimal digits outside ASCII begins, as Python 3.11 knows them
// (Unicode 14); a table of our own keeps the reader from following whichever Unicode ICU has.
constexpr char32_t kDigitZeros[] = {
    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,   0xBE6,   0xC66,
    0xCE6,   0xD66,   0xDE6,   0xE50,   0xED0,   0xF20,   0x1040,  0x1090,  0x17E0,  0x1810,
    0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,
    0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0,
    0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950,
    0x11C50, 0x11D50, 0x11DA0, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC,
    0x1D7F6, 0x1E140, 0x1E2F0, 0x1E950, 0x1FBF0,
};

// The spaces outside ASCII that Python's str.isspace() knows.
constexpr char32_t kSpaces[] = {0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                                0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

int decimalDigit(char32_t c) {
  const auto* after = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), c);
  if (after == std::begin(kDigitZeros)) return -1;
  const char32_t zero = *(after - 1);
  return c - zero < 10 ? static_cast<int>(c - zero) : -1;
}

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What int() and float() parse: below DEL each character as it is, a space outside ASCII as a
// space, a decimal digit of any script as its ASCII digit; anything else fails them. The text is
// well-formed UTF-8, as expat hands it over.
std::optional<std::string> asciiNumberText(std::string_view text) {
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x7F) {
      ascii += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > text.size() - i) return std::nullopt;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (text[i + k] & 0x3F);
    i += length;
    if (std::find(std::begin(kSpaces), std::end(kSpaces), c) != std::end(kSpaces)) {
      ascii += ' ';
    } else if (const int digit = decimalDigit(c); digit >= 0) {
      ascii += static_cast<char>('0' + digit);
    } else {
      return std::nullopt;
    }
  }
  return ascii;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> integerValue(std::string_view text) {
  // plistlib tests the text itself for the prefix, so spaces or a sign before it make it decimal.
  const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::optional<std::string> ascii = asciiNumberText(text);
  if (!ascii) return std::nullopt;
  const std::string_view s = *ascii;
  std::size_t i = 0;
  bool negative = false;
  if (hex) {
    i = 2;
    if (i < s.size() && s[i] == '_') ++i;
  } else {
    while (i < s.size() && isAsciiSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  }
  if (i < s.size() && s[i] == '_') return std::nullopt;
  std::string digits;
  bool afterUnderscore = false;
  for (; i < s.size(); ++i) {
    if (s[i] == '_') {
      if (afterUnderscore) return std::nullopt;
      afterUnderscore = true;
      continue;
    }
    const int digit = hex ? hexDigit(s[i]) : isDigit(s[i]) ? s[i] - '0' : -1;
    if (digit < 0) break;
    afterUnderscore = false;
    digits += "0123456789abcdef"[digit];
  }
  if (afterUnderscore || digits.empty()) return std::nullopt;
  while (i < s.size() && isAsciiSpace(s[i])) ++i;
  if (i != s.size()) return std::nullopt;
  if (!hex && digits.size() > kMaxIntegerDigits) return std::nullopt;
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  const bool zero = digits[first] == '0';
  return std::string(negative && !zero ? "-" : "") + (hex ? "0x" : "") + digits.substr(first);
}

namespace {

// text with each underscore dropped, as float() drops it; none when one stands anywhere but
// between two digits.
std::optional<std::string> withoutDigitSeparators(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') {
      s += text[i];
    } else if (i == 0 || !isDigit(text[i - 1]) || i + 1 == text.size() || !isDigit(text[i + 1])) {
      return std::nullopt;
    }
  }
  return s;
}

// The value of a decimal number without its sign, digits with an optional fraction and exponent;
// infinite or zero beyond the doubles. None when text is no such number.
std::optional<double> unsignedDecimalValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isDigit(s[i])) ++i;
  const std::size_t integerEnd = i;
  std::size_t fractionStart = i;
  if (i < s.size() && s[i] == '.') fractionStart = ++i;
  while (i < s.size() && isDigit(s[i])) ++i;
  const std::size_t fractionEnd = i;
  if (integerEnd == 0 && fractionEnd == fractionStart) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exponentNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponentNegative = s[i++] == '-';
    const std::size_t exponentStart = i;
    // Held far beyond any double and any count of digits the text can have.
    constexpr std::int64_t kBound = std::int64_t{1} << 40;
    for (; i < s.size() && isDigit(s[i]); ++i) {
      exponent = std::min(exponent * 10 + (s[i] - '0'), kBound);
    }
    if (i == exponentStart) return std::nullopt;
    if (exponentNegative) exponent = -exponent;
  }
  if (i != s.size()) return std::nullopt;
  double value = 0;
  const char* end = s.data() + s.size();
  const std::from_chars_result read = std::from_chars(s.data(), end, value);
  if (read.ptr != end) return std::nullopt;
  if (read.ec == std::errc::result_out_of_range) {
    // Too large or too small: which, the power of ten of the first digit that is not zero says.
    const std::string_view integer = s.substr(0, integerEnd);
    const std::string_view fraction = s.substr(fractionStart, fractionEnd - fractionStart);
    const std::size_t leading = integer.find_first_not_of('0');
    const std::int64_t power =
        leading != std::string_view::npos
            ? exponent + static_cast<std::int64_t>(integer.size() - leading) - 1
            : exponent - static_cast<std::int64_t>(fraction.find_first_not_of('0')) - 1;
    return power >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (read.ec != std::errc{}) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> realValue(std::string_view text) {
  const std::optional<std::string> ascii = asciiNumberText(text);
  if (!ascii) return std::nullopt;
  const std::optional<std::string> s = withoutDigitSeparators(trimmed(*ascii));
  if (!s) return std::nullopt;
  const bool negative = !s->empty() && (*s)[0] == '-';
  const bool signedText = !s->empty() && ((*s)[0] == '+' || (*s)[0] == '-');
  const std::string_view unsignedPart = std::string_view(*s).substr(signedText ? 1 : 0);
  double value = 0;
  if (equalsIgnoringAsciiCase(unsignedPart, "inf") ||
      equalsIgnoringAsciiCase(unsignedPart, "infinity")) {
    value = std::numeric_limits<double>::infinity();
  } else if (equalsIgnoringAsciiCase(unsignedPart, "nan")) {
    return "nan";
  } else if (const std::optional<double> decimal = unsignedDecimalValue(unsignedPart)) {
    value = *decimal;
  } else {
    return std::nullopt;
  }
  if (negative) value = -value;
  char buffer[64];
  const std::to_chars_result written = std::to_chars(std::begin(buffer), std::end(buffer), value);
  return std::string(buffer, written.ptr);
}

std::optional<std::string> dateValue(std::string_view text) {
  const auto digitsAt = [&](std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t k = at; k < at + count; ++k) {
      if (!isDigit(text[k])) return false;
      value = value * 10 + (text[k] - '0');
    }
    return true;
  };
  int parts[6] = {0, 0, 0, 0, 0, 0};
  if (!digitsAt(0, 4, parts[0])) return std::nullopt;
  std::size_t at = 4;
  int given = 1;
  // Each part needs the one before it; the Z must follow the last part given.
  static constexpr char kSeparators[] = {'-', '-', 'T', ':', ':'};
  for (const char separator : kSeparators) {
    if (at >= text.size() || text[at] != separator || !digitsAt(at + 1, 2, parts[given])) break;
    at += 3;
    ++given;
  }
  if (at >= text.size() || text[at] != 'Z' || given < 3) return std::nullopt;
  const auto [year, month, day, hour, minute, second] = parts;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > kDays[month - 1] + (month == 2 && leap ? 1 : 0) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                minute, second);
  return std::string(buffer);
}

std::optional<std::string> dataValue(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 3);
  int inGroup = 0;
  int pads = 0;
  unsigned left = 0;
  for (const char c : text) {
    if (c == '=') {
      // Padding counts once a group holds two characters; enough of it to fill the group ends
      // the data, whatever follows.
      if (inGroup >= 2 && inGroup + ++pads >= 4) return bytes;
      continue;
    }
    unsigned sextet = 0;
    if (c >= 'A' && c <= 'Z') {
      sextet = static_cast<unsigned>(c - 'A');
    } else if (c >= 'a' && c <= 'z') {
      sextet = static_cast<unsigned>(c - 'a' + 26);
    } else if (isDigit(c)) {
      sextet = static_cast<unsigned>(c - '0' + 52);
    } else if (c == '+' || c == '/') {
      sextet = c == '+' ? 62 : 63;
    } else {
      continue;
    }
    pads = 0;
    switch (inGroup) {
      case 0:
        left = sextet;
        break;
      case 1:
        bytes += static_cast<char>((left << 2) | (sextet >> 4));
        left = sextet & 0x0F;
        break;
      case 2:
        bytes += static_cast<char>((left << 4) | (sextet >> 2));
        left = sextet & 0x03;
        break;
      default:
        bytes += static_cast<char>((left << 6) | sextet);
        break;
    }
    inGroup = (inGroup + 1) % 4;
  }
  if (inGroup != 0) return std::nullopt;
  return bytes;
}

}  // namespace platform
