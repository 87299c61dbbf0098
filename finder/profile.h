// The target profile: the six per-build constants that name the application the pane serves.
#pragma once

#include <cstdint>
#include <string>

#define CS_PROFILE_EXPORT __attribute__((visibility("default")))

extern "C" {
// NUL-terminated UTF-8 texts.
CS_PROFILE_EXPORT extern const char cCSAppId[];      // bundle identifier of the target
CS_PROFILE_EXPORT extern const char cCSAppFolder[];  // keyword of the folders the scan searches
CS_PROFILE_EXPORT extern const char cCSAppDisplayName[];  // base of every display name

CS_PROFILE_EXPORT extern const std::int32_t cCSBundleVersionDivFactor;
CS_PROFILE_EXPORT extern const std::int32_t
    cCSVersionSupported;                                         // required quotient of the version
CS_PROFILE_EXPORT extern const std::int32_t cRecursiveDirDepth;  // depth discovery scans with
}

namespace finder {

// The six constants as one value, so that a rule can judge for a pane of another profile than
// this build's: the host reads such a pane's from its bundle.
struct CSAppProfile {
  std::string appId;                    // cCSAppId
  std::string appFolder;                // cCSAppFolder
  std::string appDisplayName;           // cCSAppDisplayName
  std::int32_t bundleVersionDivFactor;  // cCSBundleVersionDivFactor: never 0 or -1
  std::int32_t versionSupported;        // cCSVersionSupported
  std::int32_t recursiveDirDepth;       // cRecursiveDirDepth

  bool operator==(const CSAppProfile&) const = default;
};

// A pane: its class, which names its bundle and its hand-off link, and the application it serves.
struct PaneProfile {
  std::string className;
  CSAppProfile app;

  bool operator==(const PaneProfile&) const = default;
};

// This build's pane: the constants above and the class the profile names.
const PaneProfile& builtInPane();

}  // namespace finder
