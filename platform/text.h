// Text operations the rules rely on: caseless comparison, the leading integer of a string, and
// which characters act on the text around them or draw nothing where it is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// The decimal whole number that text is, nothing before or after it but an optional minus sign,
// when it lies from least to most; none otherwise. For values a person or a file states exactly,
// where leadingIntValue's leniency would hide a mistake.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t least,
                                        std::int64_t most);

// Whether c, printed, would act on the text around it instead of being seen: the C0 and C1
// controls, DEL, the line and paragraph separators, and the bidirectional marks, embeddings,
// overrides and isolates (a name holding one could reorder the path or line it is shown in).
bool isActingCharacter(char32_t c);

// Whether c, printed, draws nothing, or nothing that tells it from a space: ICU's format
// characters (Cf: the zero-width space and joiners, the word joiner, the byte order mark, the soft
// hyphen, tags), unassigned and private-use code points (drawn as nothing or as the same box),
// every space but U+0020 (U+00A0, U+3000 and their kind), Unicode's default-ignorable code points
// (variation selectors, the Hangul fillers, the combining grapheme joiner) and U+2800, the blank
// braille pattern. Two names that differ only in such characters would look the same.
bool isInvisibleCharacter(char32_t c);

// text cut where it is shown, in order: runs kept as they are, and each character or byte written
// escaped in their stead. Escaped are every acting character, every byte that is not part of valid
// UTF-8, and every invisible character except where it joins what is around it and so changes what
// is drawn: inside a grapheme cluster that is one of ICU's RGI emoji (the joiner of a family, the
// variation selector of a red heart, the tags of a subdivision flag), and a zero-width joiner or
// non-joiner where IDNA allows one in a name (RFC 5892, A.1 and A.2: after a virama, or a
// non-joiner between letters that join). The one rule of what is escaped wherever a name is shown:
// visiblyEscaped and the JSON answers write the pieces each in their own notation.
struct ShownPiece {
  enum class Kind { kKept, kCharacter, kStrayByte };
  Kind kind = Kind::kKept;
  std::string_view bytes;  // the piece of text
  char32_t character = 0;  // the character escaped (kCharacter) or the byte (kStrayByte)
};
void forEachShownPiece(std::string_view text, const std::function<void(const ShownPiece&)>& each);

// text as a person may see it on a terminal or in a log, in the form `ls -b` uses: \a \b \t \n
// \v \f \r by name, any other control below 0x80 and DEL as three octal digits (\033, \177),
// the other characters forEachShownPiece escapes as \u and four hex digits (\u202e, \u200b), or \U
// and eight beyond the first plane (\U000e0020), each byte that is not part of valid UTF-8 as three
// octal digits (\377), a space that begins or ends text as \040, and a backslash as \\, so that
// the shown text cannot be mistaken for another name. The rest is kept as it is.
std::string visiblyEscaped(std::string_view text);

// What an escape of visiblyEscaped's at the start of text stands for, so that a name typed as it is
// shown names it again: the bytes and how long the escape is. A letter stands for its control, a
// second backslash for a backslash, three octal digits for one byte, \u and \U for the
// character's UTF-8 (a surrogate or a value beyond U+10FFFF is no escape). None when text does not
// begin with an escape.
struct VisibleEscape {
  std::string bytes;
  std::size_t length = 0;
};
std::optional<VisibleEscape> visibleEscapeAt(std::string_view text);

}  // namespace platform
