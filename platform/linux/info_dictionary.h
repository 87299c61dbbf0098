// The few strings the program takes from a bundle's information dictionary.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct InfoStrings {
  std::optional<std::string> identifier;      // CFBundleIdentifier
  std::optional<std::string> version;         // CFBundleVersion
  std::optional<std::string> packageType;     // CFBundlePackageType
  std::optional<std::string> iconFile;        // CFBundleIconFile
  std::optional<std::string> executable;      // CFBundleExecutable
  std::optional<std::string> principalClass;  // NSPrincipalClass

  bool operator==(const InfoStrings&) const = default;
};

// Parses an XML or binary property list and takes those strings from its top-level dictionary;
// a value that is not a string is absent. Data that does not parse, is not a dictionary, or is
// built to exhaust the parser gives none.
std::optional<InfoStrings> parseInfoDictionary(std::string_view bytes);

}  // namespace platform
