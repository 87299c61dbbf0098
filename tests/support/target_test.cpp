// The values made from the profile keep their promises under the profile the build was configured
// with: the tests built on them would check nothing if one did not.
#include "tests/support/target.h"

#include <gtest/gtest.h>

#include "finder/installation_rules.h"
#include "platform/text.h"

namespace {

namespace profile = tests::profile;

bool versionPasses(const std::string& version) {
  return finder::versionRule({profile::id(), version, finder::kPackageTypeAPPL, "/A/X.app"},
                             finder::builtInPane().app);
}

TEST(TargetValues, VersionsLieInsideAndJustOutsideTheVersionRule) {
  for (const std::string& version :
       {profile::lowestVersion(), profile::version(), profile::highestVersion()}) {
    EXPECT_TRUE(versionPasses(version)) << version;
  }
  EXPECT_FALSE(versionPasses(profile::earlierVersion())) << profile::earlierVersion();
  EXPECT_FALSE(versionPasses(profile::laterVersion())) << profile::laterVersion();
}

TEST(TargetValues, TheOtherCaseDiffersAndComparesEqualIgnoringCase) {
  for (const std::string& text : {profile::id(), profile::keyword(), profile::name()}) {
    const std::string other = profile::otherCase(text);
    EXPECT_NE(other, text) << "no letter whose case can change in " << text;
    EXPECT_TRUE(platform::equalsIgnoringCase(other, text)) << other;
  }
  // Letters beyond ASCII change too, and one whose other case folds differently stays.
  EXPECT_EQ(profile::otherCase("Été ß İ"), "éTÉ ß İ");
}

TEST(TargetValues, FolderNamesHoldTheKeywordOrDoNot) {
  EXPECT_TRUE(platform::containsIgnoringCase(profile::folderName(), profile::keyword()));
  EXPECT_FALSE(platform::containsIgnoringCase(profile::nearMissFolderName(), profile::keyword()));
  EXPECT_FALSE(finder::identityRule(
      {profile::lookAlikeId(), profile::version(), finder::kPackageTypeAPPL, "/A/X.app"},
      finder::builtInPane().app));
}

}  // namespace
