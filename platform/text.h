// Text operations the rules rely on: caseless comparison and the leading integer of a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// "Ignoring case" is full Unicode case folding, with no locale and no normalisation. Bytes that are
// not valid UTF-8 are compared as themselves, so two different invalid sequences never match.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// Whether text is well-formed UTF-8 (encoded surrogates and overlong forms are not).
bool isValidUtf8(std::string_view text);

// How many characters text holds: each character of valid UTF-8 counts as one, and so does every
// byte that is not part of one.
std::size_t characterCount(std::string_view text);

// The integer spelled at the start of text: leading white space skipped, an optional sign, then
// decimal digits. 0 when the text does not start with a number. A value beyond the signed 32-bit
// range saturates to the nearest limit rather than wrapping, so a huge version never passes as a
// small one.
std::int32_t leadingIntValue(std::string_view text);

}  // namespace platform
