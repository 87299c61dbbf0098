// The string tables the pane ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/linux/lproj_pane_bundle.h"
#include "platform/linux/strings_file.h"
#include "tests/platform/scratch_folders.h"

namespace platform {
namespace {

// The build defines this macro. The path has to be absolute for the last test, which stores it as
// a symlink target; a relative target would be resolved from the scratch folder.
const std::string kResources = INSTALLPANE_PANE_RESOURCES;
const char* const kLanguages[] = {"en", "de", "fr", "ja", "es", "it",      "nl",      "pt-BR",
                                  "sv", "da", "fi", "nb", "ko", "zh-Hans", "zh-Hant", "ru",
                                  "pl", "cs", "tr", "hu", "uk", "ar",      "he"};

// Comparing sets catches a folder missing from the list as well as a language missing from the
// bundle, so adding a translation means changing kLanguages too.
TEST(PaneTextsTest, TheBundleHoldsATableForEachLanguageAndNoOther) {
  std::set<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(kResources)) {
    if (entry.path().extension() == ".lproj") folders.insert(entry.path().stem().string());
  }
  EXPECT_EQ(folders, std::set<std::string>(std::begin(kLanguages), std::end(kLanguages)));
}

// A table that is missing or does not parse comes back empty, so callers notice it by the keys it
// lacks.
StringsTable shippedTable(const std::string& language) {
  return readStringsFile(kResources + "/" + language + ".lproj/Localizable.strings")
      .value_or(StringsTable{});
}

std::size_t namePlaces(const std::string& text) {
  std::size_t count = 0;
  // The search resumes two characters on, past the marker just found, so "%@%@" counts as 2.
  for (std::size_t at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + 2)) {
    ++count;
  }
  return count;
}

TEST(PaneTextsTest, EveryLanguageHasExactlyTheEightKeys) {
  const std::set<std::string> keys = {"PaneTitle",
                                      "Browse",
                                      "Error",
                                      "Warning",
                                      "ErrorNoAppSelected",
                                      "ErrorLinkFailed",
                                      "ErrorAppNotSelected",
                                      "ErrorAppAlreadyExists"};
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const auto table =
        readStringsFile(kResources + "/" + std::string(language) + ".lproj/Localizable.strings");
    // Has to stop the test, since the loop below dereferences table; languages later in the list
    // then go unchecked.
    ASSERT_TRUE(table) << "does not parse";
    std::set<std::string> found;
    for (const auto& [key, text] : *table) {
      found.insert(key);
      EXPECT_FALSE(text.empty()) << key;
    }
    EXPECT_EQ(found, keys);
  }
}

TEST(PaneTextsTest, TranslationsNameTheApplicationWhereEnglishDoes) {
  const StringsTable english = shippedTable("en");
  // Pins the English count to one; the loop below compares languages only with English and would
  // accept a title that named nothing anywhere.
  EXPECT_EQ(namePlaces(english.at("PaneTitle")), 1u);
  for (const char* language : kLanguages) {
    const StringsTable table = shippedTable(language);
    for (const auto& [key, text] : english) {
      // Checked before at() reads the key, so that a gap is reported with its language and key.
      ASSERT_TRUE(table.contains(key)) << language << " " << key;
      EXPECT_EQ(namePlaces(table.at(key)), namePlaces(text)) << language << " " << key;
    }
  }
}

TEST(PaneTextsTest, ABundleWithTheShippedTablesSpeaksTheUsersLanguage) {
  scratch::TemporaryFolder root;
  std::filesystem::create_directories(root / "Pane.bundle/Contents");
  std::filesystem::create_directory_symlink(kResources, root / "Pane.bundle/Contents/Resources");

  const LprojPaneBundle german(root / "Pane.bundle", {"de_DE.UTF-8"});
  // No is folder ships, so this bundle falls back to English.
  const LprojPaneBundle other(root / "Pane.bundle", {"is_IS.UTF-8"});

  EXPECT_EQ(german.language(), "de");
  EXPECT_EQ(german.localizedStringForKey("Error", std::nullopt, std::nullopt), "Fehler");
  EXPECT_EQ(other.language(), "en");
  EXPECT_EQ(other.localizedStringForKey("Error", std::nullopt, std::nullopt), "Error");
}

}  // namespace
}  // namespace platform
