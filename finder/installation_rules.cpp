#include "finder/installation_rules.h"

#include "finder/profile.h"
#include "platform/text.h"

namespace finder {

bool identityRule(const BundleFacts& facts) {
  return facts.identifier && platform::equalsIgnoringCase(*facts.identifier, cCSAppId);
}

bool versionRule(const BundleFacts& facts) {
  return facts.version && platform::leadingIntValue(*facts.version) / cCSBundleVersionDivFactor ==
                              cCSVersionSupported;
}

bool typeRule(const BundleFacts& facts) { return facts.packageType == kPackageTypeAPPL; }

bool scanTest(const BundleFacts& facts) {
  return identityRule(facts) && versionRule(facts) && typeRule(facts);
}

bool queryResultTest(const BundleFacts& facts) { return versionRule(facts) && typeRule(facts); }

bool browseTest(const BundleFacts& facts) { return identityRule(facts) && versionRule(facts); }

}  // namespace finder
