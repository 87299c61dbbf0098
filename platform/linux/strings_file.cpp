/*
 * Turns the bytes of a strings table into a map in two stages: the bytes are first decoded whole
 * to UTF-8, then a Reader walks that text once from front to back. The Reader's steps share one
 * position and move it forward, with white space and comments skipped before each part of an
 * entry. A failure at either stage yields none for the whole table, so callers do not get the
 * entries read before it.
 */
#include "platform/linux/strings_file.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "platform/linux/untrusted_file.h"
#include "platform/text.h"

namespace platform {
namespace {

std::optional<std::string> utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto second = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    // Built by shifts, so the host's own byte order plays no part: little-endian 41 00 gives 0x00
    // << 8 | 0x41, the unit 0x0041.
    units[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  // u_strToUTF8 refuses unpaired surrogates with U_INVALID_CHAR_FOUND rather than substituting.
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  // This first call has no buffer and only measures, so an overflow error is its normal outcome;
  // empty text needs no room and raises none.
  u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<std::int32_t>(units.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::string text(static_cast<std::size_t>(length), '\0');
  // ICU functions return at once when handed a failed status, so the overflow must be cleared
  // before converting.
  status = U_ZERO_ERROR;
  u_strToUTF8(text.data(), length, &length, units.data(), static_cast<std::int32_t>(units.size()),
              &status);
  if (U_FAILURE(status)) return std::nullopt;
  return text;
}

std::optional<std::string> decodedText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF"))
    bytes.remove_prefix(3);
  else if (bytes.starts_with("\xFF\xFE"))
    return utf16ToUtf8(bytes.substr(2), false);
  else if (bytes.starts_with("\xFE\xFF"))
    return utf16ToUtf8(bytes.substr(2), true);
  if (!isValidUtf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

// A slash counts, so a comment is recognised only between parts, not inside an unquoted one: a//b
// = c; has the key a//b.
bool isUnquotedChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the decoded text from the front; each step leaves the position after what it read, and
// false or none means the text is not a table.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<StringsTable> table() {
    StringsTable entries;
    while (skipSpaceAndComments()) {
      // The text may end only here, between entries; empty text, or comments alone, thus gives an
      // empty table.
      if (atEnd()) return entries;
      auto key = string();
      if (!key || !skipSpaceAndComments()) return std::nullopt;
      if (accept(';')) {
        entries.insert_or_assign(*key, *key);
        continue;
      }
      if (!accept('=') || !skipSpaceAndComments()) return std::nullopt;
      auto value = string();
      if (!value || !skipSpaceAndComments() || !accept(';')) return std::nullopt;
      entries.insert_or_assign(std::move(*key), std::move(*value));
    }
    return std::nullopt;
  }

 private:
  bool atEnd() const { return pos_ >= text_.size(); }

  // Moves only on a match, so table() can try ';' and then '=' at the same position.
  bool accept(char c) {
    if (atEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // False only for a comment that is never closed.
  bool skipSpaceAndComments() {
    while (!atEnd()) {
      if (isSpace(text_[pos_])) {
        ++pos_;
      } else if (text_.substr(pos_).starts_with("//")) {
        const std::size_t end = text_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (text_.substr(pos_).starts_with("/*")) {
        const std::size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return false;
        pos_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  std::optional<std::string> string() {
    if (accept('"')) return quotedRest();
    const std::size_t start = pos_;
    while (!atEnd() && isUnquotedChar(text_[pos_])) ++pos_;
    // An empty unquoted run is refused, whereas "" in quotes is a valid empty string.
    if (pos_ == start) return std::nullopt;
    return std::string(text_.substr(start, pos_ - start));
  }

  std::optional<std::string> quotedRest() {
    std::string out;
    while (!atEnd()) {
      // Bytes can be taken singly without splitting UTF-8, since a multibyte character holds no
      // byte below 0x80 and so no quote or backslash.
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
      } else if (!escape(out)) {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // The escape after a backslash, appended to out as UTF-8.
  bool escape(std::string& out) {
    if (atEnd()) return false;
    const char c = text_[pos_++];
    switch (c) {
      case 'a':
        out += '\a';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'v':
        out += '\v';
        return true;
      case 'U':
        return unicodeEscape(out);
      default:
        break;
    }
    if (c >= '0' && c <= '7') {
      int value = c - '0';
      // At most two more digits join the first: \101 goes 1, 8, 65 and gives A, and a fourth digit
      // would be plain text.
      for (int digits = 1; digits < 3 && !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '7';
           ++digits) {
        value = value * 8 + (text_[pos_++] - '0');
      }
      // Octal above 0177 names a character of an old 8-bit encoding, not a Unicode one.
      if (value > 0177) return false;
      out += static_cast<char>(value);
      return true;
    }
    // Of a multibyte character only the first byte is added here; quotedRest copies the others
    // after it, so the character stays whole.
    out += c;  // \" \' \\ and any other character stand for themselves
    return true;
  }

  std::optional<char16_t> hexUnit() {
    // The position stays within the text, so this subtraction cannot wrap.
    if (text_.size() - pos_ < 4) return std::nullopt;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexValue(text_[pos_ + i]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    pos_ += 4;
    return static_cast<char16_t>(value);
  }

  // After "\U": one unit, or a high surrogate whose low half follows as "\Uxxxx".
  bool unicodeEscape(std::string& out) {
    const auto unit = hexUnit();
    if (!unit || U16_IS_TRAIL(*unit)) return false;
    UChar32 c = *unit;
    if (U16_IS_LEAD(*unit)) {
      if (!text_.substr(pos_).starts_with("\\U")) return false;
      pos_ += 2;
      const auto trail = hexUnit();
      if (!trail || !U16_IS_TRAIL(*trail)) return false;
      // For \Ud83d\Ude00 this adds 0x3d << 10 and 0x200 to 0x10000, giving U+1F600.
      c = U16_GET_SUPPLEMENTARY(*unit, *trail);
    }
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    // The macro does not check its input; the surrogate tests above leave only code points that
    // fit in four bytes.
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, static_cast<std::size_t>(length));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<StringsTable> parseStringsFile(std::string_view bytes) {
  // The Reader holds only a view, so this text must live until table() has returned its copies.
  const auto text = decodedText(bytes);
  if (!text) return std::nullopt;
  return Reader(*text).table();
}

std::optional<StringsTable> readStringsFile(const std::string& path) {
  const std::optional<std::string> bytes = readUntrustedFile(path, kMaxStringsFileBytes);
  if (!bytes) return std::nullopt;
  return parseStringsFile(*bytes);
}

}  // namespace platform
