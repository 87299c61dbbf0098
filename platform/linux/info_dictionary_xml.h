// The XML half of the information dictionary reader, through expat.
#pragma once

#include <optional>
#include <string_view>

#include "platform/linux/info_dictionary.h"

namespace platform {

// Reads an XML property list as Python's plistlib reads it, keeping only the InfoStrings of the
// top-level dictionary. None for anything not well-formed, any entity declaration, a structure
// plistlib refuses, a top level that is no dictionary, or nesting deeper than kMaxXmlNesting.
std::optional<InfoStrings> parseXmlInfoDictionary(std::string_view bytes);

// Far deeper than any real list; it bounds the parser's memory on a file of nothing but open tags.
inline constexpr std::size_t kMaxXmlNesting = 10000;

}  // namespace platform
