/*
 * Judges a bundle by separate rules for identifier, version and type, which the three tests
 * combine as each way of finding a bundle needs.
 */
#include "finder/installation_rules.h"

#include "platform/text.h"

namespace finder {

bool identityRule(const BundleFacts& facts, const CSAppProfile& profile) {
  return facts.identifier && platform::equalsIgnoringCase(*facts.identifier, profile.appId);
}

// A missing version fails before the division. With divisor 1000, version 10250 gives 10 and 11000
// gives 11, so only the first passes for a supported 10.
bool versionRule(const BundleFacts& facts, const CSAppProfile& profile) {
  return facts.version &&
         platform::leadingIntValue(*facts.version) / profile.bundleVersionDivFactor ==
             profile.versionSupported;
}

bool typeRule(const BundleFacts& facts) { return facts.packageType == kPackageTypeAPPL; }

bool scanTest(const BundleFacts& facts, const CSAppProfile& profile) {
  return identityRule(facts, profile) && versionRule(facts, profile) && typeRule(facts);
}

bool queryResultTest(const BundleFacts& facts, const CSAppProfile& profile) {
  return versionRule(facts, profile) && typeRule(facts);
}

bool browseTest(const BundleFacts& facts, const CSAppProfile& profile) {
  return identityRule(facts, profile) && versionRule(facts, profile);
}

}  // namespace finder
