// Caseless comparison through ICU's full case folding, the leading integer of a string, and text
// escaped for showing: what acts on a terminal, and what draws nothing, by ICU's properties.
#include "platform/text.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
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

std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t least,
                                        std::int64_t most) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

bool isActingCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isInvisibleCharacter(char32_t c) {
  if (c > 0x10FFFF) return false;
  // Drawn as an empty cell in every font that has it; no property says so.
  if (c == 0x2800) return true;
  const auto character = static_cast<UChar32>(c);
  switch (static_cast<UCharCategory>(u_charType(character))) {
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
      return true;
    case U_SPACE_SEPARATOR:
      return c != ' ';
    default:
      return u_hasBinaryProperty(character, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
  }
}

namespace {

constexpr UChar32 kZeroWidthNonJoiner = 0x200C;
constexpr UChar32 kZeroWidthJoiner = 0x200D;

// Invisible characters that join an emoji sequence: the joiner, the presentation selectors and
// the tags.
bool mayJoinEmoji(UChar32 c) {
  return c == kZeroWidthJoiner || c == 0xFE0E || c == 0xFE0F || (c >= 0xE0020 && c <= 0xE007F);
}

UJoiningType joiningType(UChar32 c) {
  if (c < 0) return U_JT_NON_JOINING;
  return static_cast<UJoiningType>(u_getIntPropertyValue(c, UCHAR_JOINING_TYPE));
}

// text as ICU reads it, one character or stray byte (negative) at a time from a byte offset.
class Characters {
 public:
  explicit Characters(std::string_view text)
      : bytes_(reinterpret_cast<const std::uint8_t*>(text.data())),
        length_(static_cast<std::int32_t>(text.size())) {}
  std::int32_t length() const { return length_; }
  // The character that ends at offset, and where it starts.
  UChar32 before(std::int32_t& offset) const {
    UChar32 c;
    U8_PREV(bytes_, 0, offset, c);
    return c;
  }
  UChar32 after(std::int32_t& offset) const {
    UChar32 c;
    U8_NEXT(bytes_, offset, length_, c);
    return c;
  }

 private:
  const std::uint8_t* bytes_;
  std::int32_t length_;
};

// RFC 5892's rules for the joiners in a name: either after a virama, where it chooses the form of
// a conjunct; a non-joiner also between a letter that joins to its left and one that joins to its
// right, marks between them left out, where it keeps the two apart. The joiner is text[start,
// end).
bool joinsAsIdnaAllows(const Characters& text, UChar32 c, std::int32_t start, std::int32_t end) {
  if (c != kZeroWidthNonJoiner && c != kZeroWidthJoiner) return false;
  std::int32_t left = start;
  UChar32 before = left > 0 ? text.before(left) : U_SENTINEL;
  if (before >= 0 && u_getCombiningClass(before) == 9) return true;
  if (c != kZeroWidthNonJoiner) return false;
  while (joiningType(before) == U_JT_TRANSPARENT && left > 0) before = text.before(left);
  const UJoiningType leftType = joiningType(before);
  if (leftType != U_JT_LEFT_JOINING && leftType != U_JT_DUAL_JOINING) return false;
  std::int32_t right = end;
  UChar32 after = right < text.length() ? text.after(right) : U_SENTINEL;
  while (joiningType(after) == U_JT_TRANSPARENT && right < text.length()) after = text.after(right);
  const UJoiningType rightType = joiningType(after);
  return rightType == U_JT_RIGHT_JOINING || rightType == U_JT_DUAL_JOINING;
}

// The grapheme clusters of a text, found as asked for from left to right, and whether each is one
// of ICU's emoji recommended for general interchange (RGI): the one sequence such an invisible
// character is known to join.
class EmojiClusters {
 public:
  explicit EmojiClusters(std::string_view text) : text_(text) {}
  EmojiClusters(const EmojiClusters&) = delete;
  EmojiClusters& operator=(const EmojiClusters&) = delete;
  ~EmojiClusters() {
    if (clusters_ != nullptr) ubrk_close(clusters_);
    if (utf8_ != nullptr) utext_close(utf8_);
  }

  // Whether the cluster holding the character at offset is an RGI emoji.
  bool holdsEmoji(std::int32_t offset) {
    if (offset >= end_) find(offset);
    return rgi_;
  }

 private:
  void find(std::int32_t offset) {
    UErrorCode status = U_ZERO_ERROR;
    if (clusters_ == nullptr) {
      utf8_ =
          utext_openUTF8(nullptr, text_.data(), static_cast<std::int64_t>(text_.size()), &status);
      clusters_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
      ubrk_setUText(clusters_, utf8_, &status);
    }
    rgi_ = false;
    end_ = offset + 1;
    if (U_FAILURE(status)) return;
    const std::int32_t end = ubrk_following(clusters_, offset);
    if (end == UBRK_DONE) return;
    const std::int32_t start = ubrk_previous(clusters_);
    end_ = end;
    rgi_ = isRgiEmoji(
        text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
  }

  static bool isRgiEmoji(std::string_view cluster) {
    // The longest such sequence, a family of four with their skin tones, has eleven code points.
    constexpr std::int32_t kLongest = 16;
    UChar units[kLongest * U16_MAX_LENGTH];
    std::int32_t count = 0;
    const Characters characters(cluster);
    std::int32_t points = 0;
    for (std::int32_t i = 0; i < characters.length();) {
      const UChar32 c = characters.after(i);
      if (c < 0 || ++points > kLongest) return false;
      U16_APPEND_UNSAFE(units, count, c);
    }
    return u_stringHasBinaryProperty(units, count, UCHAR_RGI_EMOJI) != 0;
  }

  std::string_view text_;
  UText* utf8_ = nullptr;
  UBreakIterator* clusters_ = nullptr;
  std::int32_t end_ = 0;  // where the cluster last found ends
  bool rgi_ = false;
};

bool isPlainAscii(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

}  // namespace

void forEachShownPiece(std::string_view text, const std::function<void(const ShownPiece&)>& each) {
  if (isPlainAscii(text)) {
    if (!text.empty()) each({ShownPiece::Kind::kKept, text, 0});
    return;
  }
  const Characters characters(text);
  std::optional<EmojiClusters> emoji;
  std::int32_t keptFrom = 0;
  // Whether a combining mark here would be drawn on a letter, number or symbol shown as it is. On
  // nothing, a space or punctuation it is a mark alone, drawn on whatever is before the name (a
  // U+0338 on the slash of a path looks like the slash), and is escaped.
  bool markHasBase = false;
  const auto escape = [&](ShownPiece::Kind kind, std::int32_t start, std::int32_t end, char32_t c) {
    markHasBase = false;
    if (start > keptFrom) {
      each({ShownPiece::Kind::kKept,
            text.substr(static_cast<std::size_t>(keptFrom),
                        static_cast<std::size_t>(start - keptFrom)),
            0});
    }
    each({kind, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
          c});
    keptFrom = end;
  };
  for (std::int32_t i = 0; i < characters.length();) {
    const std::int32_t start = i;
    const UChar32 c = characters.after(i);
    if (c < 0) {
      // Each byte of an ill-formed sequence on its own, as a decoder that replaces them counts it.
      for (std::int32_t b = start; b < i; ++b) {
        escape(ShownPiece::Kind::kStrayByte, b, b + 1, static_cast<std::uint8_t>(text[b]));
      }
      continue;
    }
    const auto character = static_cast<char32_t>(c);
    const bool mark = (U_GET_GC_MASK(c) & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0;
    if (!isActingCharacter(character)) {
      const bool alone = mark && !markHasBase;
      if (!alone && !isInvisibleCharacter(character)) {
        if (!mark)
          markHasBase = (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_S_MASK)) != 0;
        continue;
      }
      if (!alone && joinsAsIdnaAllows(characters, c, start, i)) continue;
      if (alone || mayJoinEmoji(c)) {
        if (!emoji) emoji.emplace(text);
        if (emoji->holdsEmoji(start)) continue;
      }
    }
    escape(ShownPiece::Kind::kCharacter, start, i, character);
  }
  if (characters.length() > keptFrom) {
    each({ShownPiece::Kind::kKept, text.substr(static_cast<std::size_t>(keptFrom)), 0});
  }
}

std::string visiblyEscaped(std::string_view text) {
  const auto octal = [](std::string& out, unsigned byte) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "\\%03o", byte & 0xFFu);
    out += digits;
  };
  std::string out;
  out.reserve(text.size());
  // A space that begins or ends a name draws nothing that tells it from no space there: the
  // folders "X" and "X " were listed alike. Between JSON's quotes, or inside a typed line, it
  // shows.
  const std::size_t firstNotSpace = text.find_first_not_of(' ');
  const std::size_t leading = firstNotSpace == std::string_view::npos ? text.size() : firstNotSpace;
  const std::size_t trailing =
      firstNotSpace == std::string_view::npos ? 0 : text.size() - 1 - text.find_last_not_of(' ');
  for (std::size_t i = 0; i < leading; ++i) octal(out, ' ');
  const std::string_view middle = text.substr(leading, text.size() - leading - trailing);
  forEachShownPiece(middle, [&](const ShownPiece& piece) {
    if (piece.kind == ShownPiece::Kind::kKept) {
      for (const char c : piece.bytes) {
        if (c == '\\') out += '\\';
        out += c;
      }
      return;
    }
    const char32_t c = piece.character;
    if (piece.kind == ShownPiece::Kind::kStrayByte) {
      octal(out, static_cast<unsigned>(c));
    } else if (c >= '\a' && c <= '\r') {
      out += '\\';
      out += "abtnvfr"[c - '\a'];
    } else if (c < 0x80) {
      octal(out, static_cast<unsigned>(c));
    } else {
      char digits[12];
      if (c > 0xFFFF) {
        std::snprintf(digits, sizeof digits, "\\U%08x", static_cast<unsigned>(c));
      } else {
        std::snprintf(digits, sizeof digits, "\\u%04x", static_cast<unsigned>(c));
      }
      out += digits;
    }
  });
  for (std::size_t i = 0; i < trailing; ++i) octal(out, ' ');
  return out;
}

std::optional<VisibleEscape> visibleEscapeAt(std::string_view text) {
  if (text.size() < 2 || text[0] != '\\') return std::nullopt;
  const char kind = text[1];
  if (kind == '\\') return VisibleEscape{"\\", 2};
  constexpr std::string_view kNamed = "abtnvfr";
  if (const std::size_t named = kNamed.find(kind); named != std::string_view::npos) {
    return VisibleEscape{std::string(1, static_cast<char>('\a' + named)), 2};
  }
  const auto digitsAt = [&](std::size_t from, std::size_t count, int base) -> std::optional<long> {
    if (text.size() < from + count) return std::nullopt;
    long value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      const char c = text[i];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0 || digit >= base) return std::nullopt;
      value = value * base + digit;
    }
    return value;
  };
  if (kind >= '0' && kind <= '3') {
    const std::optional<long> byte = digitsAt(1, 3, 8);
    if (!byte) return std::nullopt;
    return VisibleEscape{std::string(1, static_cast<char>(*byte)), 4};
  }
  if (kind != 'u' && kind != 'U') return std::nullopt;
  const std::size_t count = kind == 'u' ? 4 : 8;
  const std::optional<long> value = digitsAt(2, count, 16);
  if (!value || *value > 0x10FFFF || U_IS_SURROGATE(*value)) return std::nullopt;
  char units[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(units, length, static_cast<UChar32>(*value));
  return VisibleEscape{std::string(units, static_cast<std::size_t>(length)), count + 2};
}

}  // namespace platform
