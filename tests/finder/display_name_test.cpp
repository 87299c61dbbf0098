#include "finder/display_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DisplayName, GivesTheWorkedExamples) {
  const struct {
    std::vector<std::string> names;
    std::string result;
  } cases[] = {
      {{}, "InDesign CC 2014"},
      {{"InDesign CC 2014"}, "InDesign CC 2014 (1)"},
      {{"InDesign CC 2014", "InDesign CC 2014 (1)"}, "InDesign CC 2014 (2)"},
      {{"INDESIGN CC 2014"}, "InDesign CC 2014 (1)"},
      {{"Other", "InDesign CC 2014"}, "InDesign CC 2014 (2)"},
      {{"InDesign CC 2014", "Other", "InDesign CC 2014 (1)"}, "InDesign CC 2014 (3)"},
      {{"InDesign CC 2014 (1)", "InDesign CC 2014"}, "InDesign CC 2014 (2)"},
      {{"InDesign CC 2014 (2)", "InDesign CC 2014"}, "InDesign CC 2014 (2)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finder::getDisplayName(c.names), c.result) << ::testing::PrintToString(c.names);
  }
}

TEST(DisplayName, AListGrownByItsOwnResultsCountsUp) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back(finder::getDisplayName(names));
  EXPECT_EQ(names[0], "InDesign CC 2014");
  EXPECT_EQ(names[1], "InDesign CC 2014 (1)");
  EXPECT_EQ(names[11], "InDesign CC 2014 (11)");
}

}  // namespace
