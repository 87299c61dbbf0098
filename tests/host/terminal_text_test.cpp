/*
 * Measures terminal text in display columns instead of bytes: how wide a text is, how labels are
 * padded, how long text is wrapped and how an alert is framed. displayWidth is checked against
 * fixed numbers, and the padding, wrapping and framing tests then use it as their ruler, so a
 * change to it can show up there too. The frame tests first take out colour sequences, which fill
 * bytes but no columns.
 */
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
      // ++i on npos would wrap round to 0 and read the line from its start again, so a sequence
      // without its 'm' ends the loop and drops the rest.
      if (i == std::string::npos) break;
      continue;
    }
    plain += line[i];
  }
  return plain;
}

struct WidthCase {
  const char* name;
  std::string text;
  std::size_t columns;
};

class DisplayWidth : public testing::TestWithParam<WidthCase> {};

// What a terminal gives each character, so that frames close and labels line up.
TEST_P(DisplayWidth, CountsTheColumnsATerminalGives) {
  EXPECT_EQ(displayWidth(GetParam().text), GetParam().columns);
}

// The accented word is 7 bytes but 5 columns; 概要（PPATH）： is five wide characters at 2 each plus 5
// Latin letters, so 15. Arabic vowel signs add nothing to the 6 letters, and a byte that is not
// valid UTF-8 counts as one column.
INSTANTIATE_TEST_SUITE_P(Texts, DisplayWidth,
                         testing::Values(WidthCase{"Ascii", "Folder: /a", 10},
                                         WidthCase{"Accented", "D\xC3\xA9p\xC3\xB4t", 5},
                                         WidthCase{"Japanese", "概要（PPATH）：", 15},
                                         WidthCase{"Korean", "설치", 4},
                                         WidthCase{"ArabicWithVowelSigns", "المُثبِّت", 6},
                                         WidthCase{"HebrewAndGershayim", "״עיון״", 6},
                                         WidthCase{"StrayByte", "a\xFF", 2}),
                         [](const testing::TestParamInfo<WidthCase>& info) {
                           return info.param.name;
                         });

TEST(AlignedLabels, PadToTheWidestByColumnsNotBytes) {
  // The widest label has nine double-width characters, 18 columns, and one more column follows it,
  // so each label is padded to 19: Link: takes 5 and gets 14 spaces.
  const auto labels = alignedLabels({"選択したフォルダ：", "参照先：", "Link:"});
  for (const std::string& label : labels) EXPECT_EQ(displayWidth(label), 19u) << label;
  EXPECT_EQ(labels[2], "Link:" + std::string(14, ' '));
}

TEST(KeyHints, KeyThenActionThreeSpacesApart) {
  EXPECT_EQ(keyHints({{"1-3", "選択"}, {"c", "weiter"}}), "1-3 選択   c weiter");
}

TEST(WrapText, BreaksTextWithoutSpacesWithinTheWidth) {
  const std::string text =
      "インストール済みの InDesign CC 2014 "
      "が見つかりませんでした。「参照」をクリックしてください。";
  const auto lines = wrapText(text, 20);
  ASSERT_GE(lines.size(), 3u);
  // A break at a space may drop it while a break between two Japanese characters drops nothing, so
  // the lines cannot be rejoined exactly; both sides are compared without spaces.
  const auto withoutSpaces = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(displayWidth(line), 20u) << line;
    joined += line;
  }
  EXPECT_EQ(withoutSpaces(joined), withoutSpaces(text));
}

TEST(WrapText, KeepsEveryWordAndFitsTheWidth) {
  const std::string text =
      "The application bundle you chose is not a supported installation of InDesign CC 2014.";
  const auto lines = wrapText(text, 20);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(displayWidth(line), 20u) << line;
    // One space between lines restores the text only if each break fell on a space and no word was
    // cut.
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
  // /Volumes/D fills the 10 columns exactly, so the next character, two bytes long, must start the
  // second line whole.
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
  // The top border sets the width that the other lines must match.
  const std::size_t width = displayWidth(withoutColour(lines.front()));
  EXPECT_LE(width, kTerminalColumns);
  std::string inside;
  for (const std::string& line : lines) {
    EXPECT_EQ(displayWidth(withoutColour(line)), width) << line;
    inside += withoutColour(line);
  }
  // A long title may be wrapped, so its first ten characters stand for it; an empty title is found
  // at once.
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
                    FrameCase{"Empty", {false, false}, "", ""},
                    FrameCase{"Japanese",
                              {false, true},
                              "エラー",
                              "インストール済みの InDesign CC 2014 "
                              "が見つかりませんでした。「参照」をクリックしてアプリケーションを指定"
                              "してください。"},
                    FrameCase{
                        "Arabic",
                        {false, true},
                        "تحذير",
                        "تثبيت InDesign CC 2014 هذا موجود في القائمة بالفعل. اختره من هناك."}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace host
