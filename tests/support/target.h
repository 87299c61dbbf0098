// The target application of the profile the build was configured with, as the tests need it: the
// profile's own values and a few made from them, so that a test states the case it means and holds
// for every profile. Nothing here is spelled out; everything comes from finder/profile.h and
// finder/profile_names.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tests::profile {

// The profile's values.
std::string id();         // cCSAppId
std::string keyword();    // cCSAppFolder
std::string name();       // cCSAppDisplayName
std::int32_t divisor();   // cCSBundleVersionDivFactor
std::int32_t quotient();  // cCSVersionSupported
std::int32_t depth();     // cRecursiveDirDepth
std::string className();  // kPaneClassName

// The pane's bundle, <class>.bundle.
std::string bundleName();
// The hand-off link's place below a volume prefix: /private/tmp/<class>.
std::string linkTail();

// text with every letter whose case can change, and still compare equal ignoring case, changed:
// lower to upper, upper to lower. A text without such letters comes back as it is.
std::string otherCase(std::string_view text);
std::string idOtherCase();
// An identifier that begins with the target's and is another: the identity rule refuses it.
std::string lookAlikeId();

// Versions as Info.plist texts, from the version rule: the lowest and the highest whose integer
// value gives the supported quotient, one between them, and the ones just outside at either end.
std::string version();
std::string lowestVersion();
std::string highestVersion();
std::string earlierVersion();
std::string laterVersion();

// A folder name that holds the keyword, as a vendor's folder of the application does. It begins
// "Acme ", so that it comes before most names in a listing's byte order whatever the keyword.
std::string folderName();
// A folder name like the keyword that does not hold it: a space put in after its first character.
std::string nearMissFolderName();

}  // namespace tests::profile
