#include "finder/installation_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using finder::BundleFacts;
using finder::kPackageTypeAPPL;

constexpr std::uint32_t kBNDL = 0x424E444C;

TEST(InstallationRules, DecideEachRuleAndTest) {
  const struct {
    std::optional<std::string> identifier, version;
    std::uint32_t packageType;
    bool identity, versionOk, type, scan, queryResult, browse;
  } cases[] = {
      {"com.adobe.InDesign", "10500", kPackageTypeAPPL, true, true, true, true, true, true},
      {"COM.ADOBE.INDESIGN", "10500", kPackageTypeAPPL, true, true, true, true, true, true},
      {"com.adobe.InDesign.helper", "10500", kPackageTypeAPPL, false, true, true, false, true,
       false},
      {"com.adobe.Illustrator", "10500", kPackageTypeAPPL, false, true, true, false, true, false},
      {std::nullopt, "10500", kPackageTypeAPPL, false, true, true, false, true, false},
      {"com.adobe.InDesign", "10000", kPackageTypeAPPL, true, true, true, true, true, true},
      {"com.adobe.InDesign", "10999", kPackageTypeAPPL, true, true, true, true, true, true},
      {"com.adobe.InDesign", "9999", kPackageTypeAPPL, true, false, true, false, false, false},
      {"com.adobe.InDesign", "11000", kPackageTypeAPPL, true, false, true, false, false, false},
      {"com.adobe.InDesign", "10500.3", kPackageTypeAPPL, true, true, true, true, true, true},
      {"com.adobe.InDesign", "10.5", kPackageTypeAPPL, true, false, true, false, false, false},
      {"com.adobe.InDesign", "", kPackageTypeAPPL, true, false, true, false, false, false},
      {"com.adobe.InDesign", std::nullopt, kPackageTypeAPPL, true, false, true, false, false,
       false},
      {"com.adobe.InDesign", "-10500", kPackageTypeAPPL, true, false, true, false, false, false},
      {"com.adobe.InDesign", "10000500", kPackageTypeAPPL, true, false, true, false, false, false},
      {"com.adobe.InDesign", "10500", 0, true, true, false, false, false, true},
      {"com.adobe.InDesign", "10500", kBNDL, true, true, false, false, false, true},
  };
  for (const auto& c : cases) {
    const BundleFacts facts{c.identifier, c.version, c.packageType, "/Applications/X.app"};
    SCOPED_TRACE(c.identifier.value_or("(none)") + " " + c.version.value_or("(none)") + " " +
                 std::to_string(c.packageType));
    EXPECT_EQ(finder::identityRule(facts), c.identity);
    EXPECT_EQ(finder::versionRule(facts), c.versionOk);
    EXPECT_EQ(finder::typeRule(facts), c.type);
    EXPECT_EQ(finder::scanTest(facts), c.scan);
    EXPECT_EQ(finder::queryResultTest(facts), c.queryResult);
    EXPECT_EQ(finder::browseTest(facts), c.browse);
  }
}

}  // namespace
