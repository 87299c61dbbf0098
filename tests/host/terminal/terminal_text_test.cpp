#include "host/terminal/terminal_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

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

struct WidthCase {
  const char* text;
  std::size_t columns;
};

class DisplayWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(DisplayWidth, CountsTheColumnsATerminalGives) {
  EXPECT_EQ(displayWidth(GetParam().text), GetParam().columns) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, DisplayWidth,
    testing::Values(WidthCase{"InDesign", 8}, WidthCase{"D\xC3\xA9p\xC3\xB4t", 5},
                    // Japanese and full-width forms take two columns each.
                    WidthCase{"\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC", 6},
                    WidthCase{"\xEF\xBC\xA1", 2},
                    // e and a combining acute accent; a Hangul syllable in jamo.
                    WidthCase{"e\xCC\x81", 1}, WidthCase{"\xE1\x84\x80\xE1\x85\xA1", 2},
                    // Arabic and Hebrew letters, and a right-to-left mark, which takes none.
                    WidthCase{"\xD8\xAE\xD8\xB7\xD8\xA3", 3}, WidthCase{"\xE2\x80\x8F", 0},
                    // A stray byte shows as one U+FFFD.
                    WidthCase{"a\xFF"
                              "b",
                              3}));

TEST(ElideMiddle, KeepsBothEndsWithinTheWidth) {
  const std::string path = "/Volumes/Studio/Applications/Acme InDesign CC 2014";
  EXPECT_EQ(elideMiddle(path, 80), path);
  EXPECT_EQ(elideMiddle(path, path.size()), path);
  const std::string shown = elideMiddle(path, 21);
  EXPECT_EQ(shown, "/Volumes/S…gn CC 2014");
  EXPECT_EQ(displayWidth(shown), 21u);
  EXPECT_EQ(elideMiddle(path, 1), "…");
  EXPECT_EQ(elideMiddle(path, 0), "");
}

TEST(ElideMiddle, NeverSplitsAWideCharacterOrLeavesAMarkWithoutItsBase) {
  // "/デスクトップ/Copy" with an accent after the last but one letter's base.
  const std::string path =
      "/\xE3\x83\x87\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\x88\xE3\x83\x83\xE3\x83\x97/"
      "Cope\xCC\x81y";
  for (std::size_t width = 1; width < displayWidth(path); ++width) {
    const std::string shown = elideMiddle(path, width);
    EXPECT_LE(displayWidth(shown), width) << shown;
    EXPECT_GE(displayWidth(shown) + 1, width) << shown;
    EXPECT_NE(shown.find("…"), std::string::npos);
    // Cut only between characters: the two halves are what the path starts and ends with.
    const std::size_t dots = shown.find("…");
    EXPECT_TRUE(path.starts_with(shown.substr(0, dots))) << shown;
    EXPECT_TRUE(path.ends_with(shown.substr(dots + std::string("…").size()))) << shown;
    EXPECT_FALSE(shown.substr(dots + std::string("…").size()).starts_with("\xCC\x81")) << shown;
  }
}

TEST(AlignedLabels, PadToTheWidestByColumnsNotBytes) {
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
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, text);
}

TEST(WrapText, BreaksTextWithoutSpacesByColumns) {
  // Japanese has no spaces between words: ten characters of two columns in lines of seven.
  std::string text;
  for (int i = 0; i < 10; ++i) text += "\xE3\x81\x82";
  const auto lines = wrapText(text, 7);
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(displayWidth(lines[i]), 6u);
  EXPECT_EQ(displayWidth(lines.back()), 2u);
  // A line narrower than one character still ends.
  EXPECT_EQ(wrapText("\xE3\x81\x82\xE3\x81\x82", 1).size(), 2u);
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

// Where a line may break: at spaces in every language, and between Japanese characters too, but
// never before closing punctuation or after opening punctuation; Arabic words stay whole.
TEST(WrapText, BreaksWhereTheScriptAllows) {
  const struct {
    const char* text;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      // Small kana and closing punctuation never begin a line, opening punctuation never ends one.
      {"選択したフォルダ（PPATH）：", 12, {"選択したフォ", "ルダ", "（PPATH）："}},
      {"検索中…検索が終わると", 8, {"検索中…", "検索が終", "わると"}},
      {"تسألك هذه الخطوة عن النسخة", 12, {"تسألك هذه", "الخطوة عن", "النسخة"}},
      {"  indented text that wraps", 12, {"  indented", "  text that", "  wraps"}},
      {"one\n\ntwo", 10, {"one", "", "two"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = wrapText(c.text, c.width);
    EXPECT_EQ(lines, c.lines) << c.text;
    for (const std::string& line : lines) EXPECT_LE(displayWidth(line), c.width) << line;
  }
}

// Laying out costs the text's length: a word of 4 MiB was measured whole again for each of its
// lines, and eliding read it into a list of every character.
TEST(WrapText, AWordOfMegabytesCostsItsLength) {
  const std::string word(4 << 20, 'w');
  std::string words;
  while (words.size() < word.size()) words += "a few short words and ";
  const auto started = std::chrono::steady_clock::now();
  const std::vector<std::string> cut = wrapText(word, 80);
  const std::vector<std::string> filled = wrapText(words, 80);
  const std::string elided = elideMiddle(word, 80);
  // Under a second optimised; the sanitizers' build on a loaded machine takes several. A cost that
  // grows with the square of the length takes minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  ASSERT_EQ(cut.size(), word.size() / 80 + 1);
  EXPECT_EQ(cut.front(), std::string(80, 'w'));
  EXPECT_EQ(cut.back(), std::string(word.size() % 80, 'w'));
  for (const std::string& line : filled) EXPECT_LE(displayWidth(line), 80u);
  EXPECT_EQ(displayWidth(elided), 80u);
}

TEST(KeyHintLines, BreakBetweenHintsAndKeepTheirSpacing) {
  const std::vector<KeyHint> hints{
      {"c", "continue"}, {"d", "change the destination"}, {"q", "quit"}};
  EXPECT_EQ(keyHintLines(hints, 80), std::vector<std::string>{keyHints(hints)});
  EXPECT_EQ(keyHintLines(hints, 30),
            (std::vector<std::string>{"c continue", "d change the destination", "q quit"}));
  EXPECT_EQ(keyHintLines(hints, 40),
            (std::vector<std::string>{"c continue   d change the destination", "q quit"}));
}

// As ls lists names: down the columns, as many as fit, each as wide as its widest name.
TEST(ChoiceLines, ListsEveryNameDownTheColumnsThatFit) {
  const std::vector<std::string> names = {"Acme InDesign CC 2014/", "Acme InDesign CC 2014 copy/",
                                          "Other/", "\xe6\x97\xa5\xe6\x9c\xac/", "z"};
  EXPECT_EQ(
      choiceLines(names, 80),
      (std::vector<std::string>{"Acme InDesign CC 2014/  Acme InDesign CC 2014 copy/  Other/  "
                                "\xe6\x97\xa5\xe6\x9c\xac/  z"}));
  EXPECT_EQ(choiceLines(names, 50), (std::vector<std::string>{
                                        "Acme InDesign CC 2014/       Other/  z",
                                        "Acme InDesign CC 2014 copy/  \xe6\x97\xa5\xe6\x9c\xac/",
                                    }));
  EXPECT_EQ(choiceLines(names, 20), names);
  EXPECT_TRUE(choiceLines({}, 80).empty());
  // Every width from one column to many keeps every name once, in order down the columns, and
  // each line within the width unless a name alone is wider.
  std::vector<std::string> many;
  for (int i = 0; i < 37; ++i)
    many.push_back(std::string(static_cast<std::size_t>(1 + i % 9), 'a' + i % 26));
  for (std::size_t width = 1; width <= 120; ++width) {
    const std::vector<std::string> lines = choiceLines(many, width);
    std::vector<std::vector<std::string>> cells;
    for (const std::string& line : lines) {
      if (line.size() > width) {
        EXPECT_EQ(lines.size(), many.size()) << width;
      }
      std::vector<std::string> row;
      for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = line.find(' ', at);
        row.push_back(line.substr(at, end - at));
        at = end == std::string::npos ? line.size() : line.find_first_not_of(' ', end);
      }
      cells.push_back(row);
    }
    std::vector<std::string> read;
    for (std::size_t column = 0; !cells.empty() && column < cells.front().size(); ++column)
      for (const auto& row : cells)
        if (column < row.size()) read.push_back(row[column]);
    EXPECT_EQ(read, many) << width;
  }
}

// A path in a message breaks only after its slashes, and not at all when it fits on a line of its
// own; one longer than a whole line keeps every character.
TEST(WrapText, BreaksAPathOnlyAfterItsSlashes) {
  const std::string path = "/Volumes/Studio/Applications/Acme InDesign CC 2014";
  const struct {
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Nothing is at " + path + ".", 80, {"Nothing is at " + path + "."}},
      // Whole on a line of its own, the full stop with it.
      {"Nothing is at " + path + ".", 52, {"Nothing is at", path + "."}},
      // Longer than the line: after its slashes only, never at its spaces.
      {"Nothing is at " + path + ".",
       30,
       {"Nothing is at /Volumes/Studio/", "Applications/", "Acme InDesign CC 2014."}},
      {"ログを " + path + " に書き込めません", 52, {"ログを", path, "に書き込めません"}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = wrapText(c.text, c.width, {path});
    EXPECT_EQ(lines, c.lines) << c.text << " at " << c.width;
    for (const std::string& line : lines) EXPECT_LE(displayWidth(line), c.width) << line;
  }
}

// No line starts with closing punctuation in any language: not a full-width colon, not the colon
// French puts a space before, not a closing guillemet; and hyphenated words and options stay whole.
TEST(WrapText, NoLineStartsWithClosingPunctuation) {
  const struct {
    const char* text;
    std::size_t width;
  } cases[] = {
      {"アプリケーションバンドルのパス（空でキャンセル）：", 48},
      {"アプリケーションバンドルのパス（空でキャンセル）：", 46},
      {"Chemin du paquet d’application (vide pour annuler) :", 51},
      {"le journal « installpane.log » ne peut pas être écrit", 27},
      {"the plug-in goes where --search-root says", 14},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = wrapText(c.text, c.width);
    ASSERT_GE(lines.size(), 2u) << c.text;
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(displayWidth(line), c.width) << line;
      for (const char* closing : {"：", ":", "»", "）", "in ", "root"})
        EXPECT_FALSE(line.starts_with(closing)) << c.text << " at " << c.width << ": " << line;
      joined += line;
    }
    std::string text = c.text;
    std::erase(text, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, text);
  }
}

TEST(LabelledPath, KeepsThePathWholeBesideItsLabelOrOnALineOfItsOwn) {
  const std::string path = "/tmp/installpane-demo-XXXXXX/Volumes/Studio/Applications";
  const std::string label = "Folder: ";
  EXPECT_EQ(labelledPath(label, path, 80), std::vector<std::string>{label + path});
  EXPECT_EQ(labelledPath(label, path, 60), (std::vector<std::string>{"Folder:", "  " + path}));
  // Longer than a line: broken after slashes, beside the label when it leaves enough room.
  EXPECT_EQ(labelledPath(label, path, 40),
            (std::vector<std::string>{"Folder: /tmp/installpane-demo-XXXXXX/",
                                      "        Volumes/Studio/Applications"}));
  EXPECT_EQ(
      labelledPath("Chosen folder (PPATH): ", path, 40),
      (std::vector<std::string>{"Chosen folder (PPATH):", "  /tmp/installpane-demo-XXXXXX/Volumes/",
                                "  Studio/Applications"}));
}

struct FrameCase {
  const char* name;
  TerminalStyle style;
  std::string title;
  std::string message;
  std::size_t columns = kTerminalColumns;
};

class FrameAlert : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameAlert, IsAClosedBoxWithinTheTerminal) {
  const FrameCase& c = GetParam();
  const auto lines = frameAlert(c.title, c.message, "OK", c.style, c.columns);
  ASSERT_GE(lines.size(), 4u);
  const std::size_t width = displayWidth(withoutColour(lines.front()));
  EXPECT_LE(width, c.columns);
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
    testing::Values(FrameCase{"Short", {false}, "Error", "No link."},
                    FrameCase{"Coloured",
                              {true},
                              "Warning",
                              "This installation of InDesign CC 2014 is already in the list."},
                    FrameCase{"Long", {false}, std::string(100, 'T'), std::string(300, 'm')},
                    FrameCase{"Empty", {false}, "", ""},
                    FrameCase{"Narrow", {false}, "Warning", std::string(120, 'm'), 40},
                    // "エラー" and a Japanese sentence, whose characters take two columns each.
                    FrameCase{"Japanese",
                              {false},
                              "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC",
                              [] {
                                std::string text;
                                for (int i = 0; i < 60; ++i) text += "\xE3\x81\x82";
                                return text;
                              }(),
                              50},
                    FrameCase{"Arabic",
                              {false},
                              "تحذير",
                              "تثبيت InDesign CC 2014 هذا موجود في القائمة بالفعل. اختره من هناك.",
                              80}),
    [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace host
