// The XML half of the information dictionary reader, through expat.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/info_dictionary.h"

namespace platform {

enum class XmlValueType {
  kString,
  kInteger,
  kReal,
  kDate,
  kData,
  kTrue,
  kFalse,
  kArray,
  kDictionary
};

// One entry of the top-level dictionary. The value is the string's text, the canonical text of an
// integer, real, date or data value (platform/linux/xml_value_texts.h), and empty otherwise.
struct XmlEntry {
  std::string key;
  XmlValueType type;
  std::string value;

  bool operator==(const XmlEntry&) const = default;
};

// Reads an XML property list as Python's plistlib reads it, keeping only the InfoStrings of the
// top-level dictionary. None for anything not well-formed, any entity declaration, a structure
// plistlib refuses, an integer, real, date or data text it does not convert, a top level that is
// no dictionary, or nesting deeper than kMaxXmlNesting. With entries, also gives every entry of the
// top-level dictionary in the order read: a key given twice is there twice, and the later stands.
std::optional<InfoStrings> parseXmlInfoDictionary(std::string_view bytes,
                                                  std::vector<XmlEntry>* entries = nullptr);

// Far deeper than any real list; it bounds the parser's memory on a file of nothing but open tags.
inline constexpr std::size_t kMaxXmlNesting = 10000;

}  // namespace platform
