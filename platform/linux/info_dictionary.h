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
  // A pane bundle's six profile constants, under the names its library exports them by.
  std::optional<std::string> appId;                   // cCSAppId
  std::optional<std::string> appFolder;               // cCSAppFolder
  std::optional<std::string> appDisplayName;          // cCSAppDisplayName
  std::optional<std::string> bundleVersionDivFactor;  // cCSBundleVersionDivFactor
  std::optional<std::string> versionSupported;        // cCSVersionSupported
  std::optional<std::string> recursiveDirDepth;       // cRecursiveDirDepth

  bool operator==(const InfoStrings&) const = default;
};

// Each key read, with where its string goes: the XML and the binary reader take the same.
struct InfoStringKey {
  const char* key;
  std::optional<std::string> InfoStrings::*member;
};
inline constexpr InfoStringKey kInfoStringKeys[] = {
    {"CFBundleIdentifier", &InfoStrings::identifier},
    {"CFBundleVersion", &InfoStrings::version},
    {"CFBundlePackageType", &InfoStrings::packageType},
    {"CFBundleIconFile", &InfoStrings::iconFile},
    {"CFBundleExecutable", &InfoStrings::executable},
    {"NSPrincipalClass", &InfoStrings::principalClass},
    {"cCSAppId", &InfoStrings::appId},
    {"cCSAppFolder", &InfoStrings::appFolder},
    {"cCSAppDisplayName", &InfoStrings::appDisplayName},
    {"cCSBundleVersionDivFactor", &InfoStrings::bundleVersionDivFactor},
    {"cCSVersionSupported", &InfoStrings::versionSupported},
    {"cRecursiveDirDepth", &InfoStrings::recursiveDirDepth},
};

// Parses an XML or binary property list and takes those strings from its top-level dictionary;
// a value that is not a string is absent. Data that does not parse, is not a dictionary, or is
// built to exhaust the parser gives none.
std::optional<InfoStrings> parseInfoDictionary(std::string_view bytes);

}  // namespace platform
