// The rules that decide from a bundle's facts whether it is a supported installation of the
// application a profile names.
#pragma once

#include <cstdint>

#include "finder/profile.h"
#include "platform/bundle_reader.h"

namespace finder {

using platform::BundleFacts;

inline constexpr std::uint32_t kPackageTypeAPPL = 0x4150504C;

// The identifier equals the profile's cCSAppId, ignoring case.
bool identityRule(const BundleFacts& facts, const CSAppProfile& profile);
// The version's integer value, divided by cCSBundleVersionDivFactor with the fraction dropped,
// equals cCSVersionSupported.
bool versionRule(const BundleFacts& facts, const CSAppProfile& profile);
// The package type is APPL.
bool typeRule(const BundleFacts& facts);

// What the Applications folder scan accepts: identity, version, type.
bool scanTest(const BundleFacts& facts, const CSAppProfile& profile);
// What discovery accepts of a query result, whose identifier the query has fixed: version, type.
bool queryResultTest(const BundleFacts& facts, const CSAppProfile& profile);
// What browsing accepts: identity, version; any package type.
bool browseTest(const BundleFacts& facts, const CSAppProfile& profile);

}  // namespace finder
