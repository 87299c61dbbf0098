/*
 * Checks the rules that decide whether a bundle's identifier, version and package type fit an
 * application profile, and the three tests that combine them for different callers. One table runs
 * the build's own profile through matching, near and absent values; a second sets an invented
 * profile beside it, to show that the verdict follows the profile passed in.
 */
#include "finder/installation_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using finder::BundleFacts;
using finder::kPackageTypeAPPL;

// A package type other than the application one, for the rows where only the type rule fails.
constexpr std::uint32_t kBNDL = 0x424E444C;

// The last three columns follow from the first three: the scan test needs identity, version and
// type, the query result test leaves out identity, and the browse test leaves out type. So a
// look-alike identifier still passes as a query result, and a bundle with package type 0 can still
// be browsed to.
TEST(InstallationRules, DecideEachRuleAndTest) {
  const std::string id = profile::id(), version = profile::version();
  const struct {
    std::optional<std::string> identifier, version;
    std::uint32_t packageType;
    bool identity, versionOk, type, scan, queryResult, browse;
  } cases[] = {
      {id, version, kPackageTypeAPPL, true, true, true, true, true, true},
      {profile::idOtherCase(), version, kPackageTypeAPPL, true, true, true, true, true, true},
      {profile::lookAlikeId(), version, kPackageTypeAPPL, false, true, true, false, true, false},
      {"com.adobe.Illustrator", version, kPackageTypeAPPL, false, true, true, false, true, false},
      {std::nullopt, version, kPackageTypeAPPL, false, true, true, false, true, false},
      {id, profile::lowestVersion(), kPackageTypeAPPL, true, true, true, true, true, true},
      {id, profile::highestVersion(), kPackageTypeAPPL, true, true, true, true, true, true},
      {id, profile::earlierVersion(), kPackageTypeAPPL, true, false, true, false, false, false},
      {id, profile::laterVersion(), kPackageTypeAPPL, true, false, true, false, false, false},
      // The integer value is read up to the first character that is no digit.
      {id, version + ".3", kPackageTypeAPPL, true, true, true, true, true, true},
      {id, std::to_string(profile::quotient()) + ".5", kPackageTypeAPPL, true, false, true, false,
       false, false},
      {id, "", kPackageTypeAPPL, true, false, true, false, false, false},
      {id, std::nullopt, kPackageTypeAPPL, true, false, true, false, false, false},
      {id, "-" + version, kPackageTypeAPPL, true, false, true, false, false, false},
      {id, version + "000", kPackageTypeAPPL, true, false, true, false, false, false},
      {id, version, 0, true, true, false, false, false, true},
      {id, version, kBNDL, true, true, false, false, false, true},
  };
  const finder::CSAppProfile& app = finder::builtInPane().app;
  for (const auto& c : cases) {
    // The path is the same in all rows, so the verdicts differ only through the other three facts.
    const BundleFacts facts{c.identifier, c.version, c.packageType, "/Applications/X.app"};
    SCOPED_TRACE(c.identifier.value_or("(none)") + " " + c.version.value_or("(none)") + " " +
                 std::to_string(c.packageType));
    EXPECT_EQ(finder::identityRule(facts, app), c.identity);
    EXPECT_EQ(finder::versionRule(facts, app), c.versionOk);
    EXPECT_EQ(finder::typeRule(facts), c.type);
    EXPECT_EQ(finder::scanTest(facts, app), c.scan);
    EXPECT_EQ(finder::queryResultTest(facts, app), c.queryResult);
    EXPECT_EQ(finder::browseTest(facts, app), c.browse);
  }
}

// The rules judge by the profile they are given, not by the build's: a pane of another profile
// is judged by its own.
TEST(InstallationRules, JudgeByTheProfileGiven) {
  // The version's integer value divided by 7, with the remainder dropped, must give 2: 14 and 20
  // pass, while 13 gives 1 and 21 gives 3.
  const finder::CSAppProfile other{"org.example.Other", "Other", "Other 2", 7, 2, 1};
  const finder::CSAppProfile& own = finder::builtInPane().app;
  const struct {
    const finder::CSAppProfile& app;
    std::string identifier, version;
    bool identity, versionOk;
  } cases[] = {
      {other, "org.example.other", "14", true, true},
      {other, "org.example.Other", "20", true, true},
      {other, "org.example.Other", "21", true, false},
      {other, "org.example.Other", "13", true, false},
      {other, profile::id(), "14", false, true},
      {own, "org.example.Other", profile::version(), false, true},
      {own, profile::id(), profile::version(), true, true},
  };
  // The rows that pair one profile with the other's identifier expect a refusal, which would be
  // wrong if the build's own identifier were this one. Letter case is ignored here because the
  // identity rule ignores it too.
  ASSERT_FALSE(platform::equalsIgnoringCase(own.appId, other.appId));
  for (const auto& c : cases) {
    const BundleFacts facts{c.identifier, c.version, kPackageTypeAPPL, "/Applications/X.app"};
    SCOPED_TRACE(c.app.appId + ": " + c.identifier + " " + c.version);
    EXPECT_EQ(finder::identityRule(facts, c.app), c.identity);
    EXPECT_EQ(finder::versionRule(facts, c.app), c.versionOk);
    // The browse test must use the given profile for both of its parts, so it is held to the two
    // verdicts above.
    EXPECT_EQ(finder::browseTest(facts, c.app), c.identity && c.versionOk);
  }
}

}  // namespace
