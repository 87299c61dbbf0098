// Text operations the rules rely on: caseless comparison, the leading integer of a string, and
// which characters act on the text around them where it is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The first count characters of text, counted as characterCount counts them; all of text when it
// holds no more. Reads no further than them.
std::string_view leadingCharacters(std::string_view text, std::size_t count);

// The integer spelled at the start of text: leading white space skipped, an optional sign, then
// decimal digits. 0 when the text does not start with a number. A value beyond the signed 32-bit
// range saturates to the nearest limit rather than wrapping, so a huge version never passes as a
// small one.
std::int32_t leadingIntValue(std::string_view text);

// Whether c, printed, would act on the text around it instead of being seen: the C0 and C1
// controls, DEL, the line and paragraph separators, and the bidirectional marks, embeddings,
// overrides and isolates (a name holding one could reorder the path or line it is shown in).
bool isActingCharacter(char32_t c);

// text as a person may see it on a terminal or in a log, in the form `ls -b` uses: \a \b \t \n
// \v \f \r by name, any other control below 0x80 and DEL as three octal digits (\033, \177),
// the acting characters beyond ASCII as \u and four hex digits (\u202e, \u0085), each byte that
// is not part of valid UTF-8 as three octal digits (\377), and a backslash as \\, so that the
// shown text cannot be mistaken for another name. The rest is kept as it is.
std::string visiblyEscaped(std::string_view text);

}  // namespace platform
