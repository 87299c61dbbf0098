// The texts of an XML property list's <integer>, <real>, <date> and <data> elements, judged as
// Python's plistlib converts them: a file where one does not convert is refused there, so it is
// refused here too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Each gives the element's value in one canonical text, or none where plistlib refuses the text;
// the text is the element's UTF-8 text as expat hands it over. All are linear in the text.

// int(): Unicode spaces around it, a sign, decimal digits of any script, single underscores between
// digits, at most kMaxIntegerDigits digits; "0x" first makes it hexadecimal. The value is its sign
// and digits without leading zeros or underscores, "0x" kept ("-12", "0x1f", "0").
std::optional<std::string> integerValue(std::string_view text);

// float(): as int() takes its digits, with a point, an exponent, "inf", "infinity" and "nan" in any
// case; too large is infinite, too small zero. The value is the shortest text that reads back as
// the same double ("1.5", "-0", "inf", "nan").
std::optional<std::string> realValue(std::string_view text);

// YYYY[-MM[-DD[THH[:MM[:SS]]]]]Z at the text's start, with ASCII digits, at least to the day, and a
// real date and time of the years 1 to 9999; anything may follow the Z. The value is
// "YYYY-MM-DDTHH:MM:SS", the parts not given zero.
std::optional<std::string> dateValue(std::string_view text);

// Base64 as binascii reads it unless told to be strict: characters outside the alphabet are
// skipped, padding that completes a group ends the data, and a last group of one character, or
// of two or three without padding, is refused. The value is the decoded bytes.
std::optional<std::string> dataValue(std::string_view text);

// Python's own bound on the digits of a decimal integer it converts.
inline constexpr std::size_t kMaxIntegerDigits = 4300;

}  // namespace platform
