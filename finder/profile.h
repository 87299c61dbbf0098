// The target profile: the six per-build constants that name the application the pane serves.
#pragma once

#include <cstdint>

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
