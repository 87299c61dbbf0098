#include "host/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

std::string withoutColour(const std::string& line) {
  std::string plain;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\033') {
      i = line.find('m', i);
      if (i == std::string::npos) break;
      continue;
    }
    plain += line[i];
  }
  return plain;
}

TEST(WrapText, KeepsEveryWordAndFitsTheWidth) {
  const std::string text =
      "The application bundle you chose is not a supported installation of InDesign CC 2014.";
  const auto lines = wrapText(text, 20);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(displayWidth(line), 20u) << line;
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, text);
}

TEST(WrapText, CutsAWordLongerThanTheLineWithoutSplittingACharacter) {
  const std::string path = "/Volumes/D\xC3\xA9p\xC3\xB4t/Applications/InDesign.app";
  const auto lines = wrapText(path, 10);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(displayWidth(line), 10u);
    joined += line;
  }
  EXPECT_EQ(joined, path);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "/Volumes/D");
  EXPECT_TRUE(lines[1].starts_with("\xC3\xA9p\xC3\xB4t")) << lines[1];
}

struct FrameCase {
  const char* name;
  TerminalStyle style;
  std::string title;
  std::string message;
};

class FrameAlert : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameAlert, IsAClosedBoxWithinEightyColumns) {
  const FrameCase& c = GetParam();
  const auto lines = frameAlert(c.title, c.message, "OK", c.style);
  ASSERT_GE(lines.size(), 4u);
  const std::size_t width = displayWidth(withoutColour(lines.front()));
  EXPECT_LE(width, kTerminalColumns);
  std::string inside;
  for (const std::string& line : lines) {
    EXPECT_EQ(displayWidth(withoutColour(line)), width) << line;
    inside += withoutColour(line);
  }
  EXPECT_NE(inside.find(c.title.substr(0, 10)), std::string::npos);
  EXPECT_NE(inside.find("[ OK ]"), std::string::npos);
  EXPECT_NE(withoutColour(lines[lines.size() - 2]).find("[ OK ]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Alerts, FrameAlert,
    testing::Values(FrameCase{"Short", {false, false}, "Error", "No link."},
                    FrameCase{"Coloured",
                              {true, true},
                              "Warning",
                              "This installation of InDesign CC 2014 is already in the list."},
                    FrameCase{"Long", {false, true}, std::string(100, 'T'), std::string(300, 'm')},
                    FrameCase{"Empty", {false, false}, "", ""}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace host
