// The ".strings" tables translators edit: a list of
//     "key" = "value";
// with /* */ and // comments between the parts. A key or value is quoted, or unquoted when it is
// made only of letters, digits and "_$+/:.-". An entry "key"; gives the key as its own value.
// Inside quotes a backslash starts an escape: \n \t \r \a \b \f \v \" \' \\; \ooo, up to three
// octal digits for a character up to 0177; \Uxxxx, four hex digits for one UTF-16 unit (a surrogate
// pair spelled as two such escapes); before any other character it stands for that character. A key
// given twice keeps its last value.
//
// The text is UTF-8, with or without a byte-order mark, or UTF-16 of either order with its mark.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Keys and values as UTF-8.
using StringsTable = std::map<std::string, std::string, std::less<>>;

// The table in bytes, or none when they are not a whole, well-formed table in valid text.
std::optional<StringsTable> parseStringsFile(std::string_view bytes);

// The table in the regular file at path, read through the untrusted-file gateway, or none when it
// cannot be read there or is not well formed.
std::optional<StringsTable> readStringsFile(const std::string& path);

}  // namespace platform
