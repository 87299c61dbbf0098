/*
 * Builds small pane bundles in a scratch folder and checks which language folder a lookup reads,
 * and what comes back when a key, a table or the whole bundle is absent. The fixture writes the
 * .lproj folders first, then bundleFor() opens them with a list of preferred languages. Each
 * Localizable table stores its own folder's name under Language, so a lookup of that key shows
 * which table was read. The last suite checks the ordered list of folder names to try, without
 * touching a bundle.
 */
#include "platform/linux/lproj_pane_bundle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/scratch_folders.h"

namespace platform {
namespace {

// A pane bundle whose language folders each hold a table naming their language.
class LprojPaneBundleTest : public ::testing::Test {
 protected:
  // Two folders are unusable by intent: fr has a table that does not parse, and sv has none. The
  // language cases expect both to be skipped as if the bundle lacked them.
  void SetUp() override {
    for (const char* language : {"en", "de", "pt", "pt_BR", "ja"}) {
      addTable(language, "Localizable",
               "\"Language\" = \"" + std::string(language) + "\";\n\"Browse\" = \"" + language +
                   " browse\";");
    }
    addTable("fr", "Localizable", "\"Language\" = \"fr\"");  // no closing semicolon
    std::filesystem::create_directories(root / "Contents/Resources/sv.lproj");  // no table
    addTable("en", "Other", "\"Key\" = \"other en\";");
  }

  // May be called again for the same language, as en gets two tables; create_directories accepts a
  // folder that exists.
  void addTable(const std::string& language, const std::string& table, const std::string& text) {
    const std::string folder = root / ("Contents/Resources/" + language + ".lproj");
    std::filesystem::create_directories(folder);
    scratch::writeFile(folder + "/" + table + ".strings", text);
  }

  LprojPaneBundle bundleFor(const std::vector<std::string>& preferred) {
    return LprojPaneBundle(root.path(), preferred);
  }

  scratch::TemporaryFolder root;
};

struct LanguageCase {
  const char* name;
  std::vector<std::string> preferred;
  const char* language;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures; without
// it the struct would be shown as raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

// Each preference is tried to the end before the next: with it_IT, ja_JP and de, nothing fits
// Italian, ja_JP falls back to the ja folder, and de is never needed. Encoding and modifier are
// dropped, so de_AT@euro ends at de. Entries holding path parts choose nothing, even where the
// path would lead to a real folder.
const LanguageCase kLanguageCases[] = {
    {"LocaleNameToLanguage", {"de_DE.UTF-8"}, "de"},
    {"RegionFolderFirst", {"pt_BR"}, "pt_BR"},
    {"HyphenatedRegion", {"pt-BR"}, "pt_BR"},
    {"OtherRegionFallsToTheLanguage", {"pt_PT.ISO-8859-1"}, "pt"},
    {"ModifierIgnored", {"de_AT@euro"}, "de"},
    {"FirstLanguageTheBundleHas", {"it_IT.UTF-8", "ja_JP.UTF-8", "de"}, "ja"},
    {"BrokenTranslationIsPassedOver", {"fr_FR", "de"}, "de"},
    {"FolderWithoutTheTableIsPassedOver", {"sv_SE"}, "en"},
    {"NoneTheBundleHasGivesEnglish", {"it", "es_ES"}, "en"},
    {"NothingPreferredGivesEnglish", {}, "en"},
    {"PathsAreNoLanguages", {"../Resources/de.lproj/../ja", "de/.."}, "en"},
};

class LanguageChoiceTest : public LprojPaneBundleTest,
                           public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoiceTest, UsesTheFirstPreferredLanguageTheBundleHas) {
  const LprojPaneBundle bundle = bundleFor(GetParam().preferred);
  EXPECT_EQ(bundle.language(), GetParam().language);
  // Confirms that the strings come from the folder language() reports, not just that the name is
  // right.
  EXPECT_EQ(bundle.localizedStringForKey("Language", std::nullopt, std::nullopt),
            GetParam().language);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so the name field has to keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageChoiceTest, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LprojPaneBundleTest, AKeyTheTableLacksGivesTheValueOrTheKey) {
  const LprojPaneBundle bundle = bundleFor({"de"});
  EXPECT_EQ(bundle.localizedStringForKey("Browse", "fallback", std::nullopt), "de browse");
  EXPECT_EQ(bundle.localizedStringForKey("Missing", std::nullopt, std::nullopt), "Missing");
  EXPECT_EQ(bundle.localizedStringForKey("Missing", "fallback", std::nullopt), "fallback");
  EXPECT_EQ(bundle.localizedStringForKey("Missing", "", std::nullopt), "");
}

TEST_F(LprojPaneBundleTest, NamedTablesHaveTheirOwnLanguageChoice) {
  const LprojPaneBundle bundle = bundleFor({"de"});
  EXPECT_EQ(bundle.localizedStringForKey("Browse", std::nullopt, "Localizable"), "de browse");
  EXPECT_EQ(bundle.localizedStringForKey("Browse", std::nullopt, ""), "de browse");
  // Only en.lproj holds Other, so this lookup falls back to English although the same bundle reads
  // Localizable in German.
  EXPECT_EQ(bundle.localizedStringForKey("Key", std::nullopt, "Other"), "other en");
  EXPECT_EQ(bundle.localizedStringForKey("Key", std::nullopt, "Missing"), "Key");
}

TEST_F(LprojPaneBundleTest, ATableNameNeverLeadsOutOfTheLanguageFolder) {
  const LprojPaneBundle bundle = bundleFor({"en"});
  // The first name would reach the German table, which does exist beside en.lproj; getting the key
  // back shows that the name was refused rather than merely not found.
  for (const char* table : {"../de.lproj/Localizable", "/etc/passwd", ".."}) {
    EXPECT_EQ(bundle.localizedStringForKey("Language", std::nullopt, std::string(table)),
              "Language")
        << table;
  }
}

TEST(LprojPaneBundleWithoutTables, KeysComeBackAsThemselves) {
  scratch::TemporaryFolder root;
  // This folder is never created, so there is no table to choose a language from, not even the
  // English one.
  const LprojPaneBundle bundle(root / "Missing.bundle", {"de_DE.UTF-8"});
  EXPECT_FALSE(bundle.language());
  EXPECT_EQ(bundle.localizedStringForKey("PaneTitle", std::nullopt, std::nullopt), "PaneTitle");
}

struct CandidatesCase {
  const char* name;
  std::vector<std::string> preferred;
  std::vector<std::string> candidates;
};

class LanguageFolderCandidatesTest : public ::testing::TestWithParam<CandidatesCase> {};

TEST_P(LanguageFolderCandidatesTest, BestFirstEnglishLast) {
  EXPECT_EQ(languageFolderCandidates(GetParam().preferred), GetParam().candidates);
}

// The first case in full: pt_BR.UTF-8 gives pt_BR, pt-BR and pt, then de follows, the later pt is
// dropped as a duplicate, and en closes the list. For Chinese, the region picks the script folder,
// which is tried before plain zh: TW and HK give zh-Hant, CN gives zh-Hans. Related folders such
// as pt-BR for pt_PT or nb for no_NO come after the language's own.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageFolderCandidatesTest,
    ::testing::Values(
        CandidatesCase{
            "RegionForms", {"pt_BR.UTF-8", "de", "pt"}, {"pt_BR", "pt-BR", "pt", "de", "en"}},
        CandidatesCase{
            "PortugalReadsBrazilBeforeEnglish", {"pt_PT"}, {"pt_PT", "pt-PT", "pt", "pt-BR", "en"}},
        CandidatesCase{
            "ChinaSimplified", {"zh_CN.UTF-8"}, {"zh_CN", "zh-CN", "zh-Hans", "zh", "en"}},
        CandidatesCase{"TaiwanTraditional", {"zh_TW"}, {"zh_TW", "zh-TW", "zh-Hant", "zh", "en"}},
        CandidatesCase{
            "HongKongTraditional", {"zh_HK.UTF-8"}, {"zh_HK", "zh-HK", "zh-Hant", "zh", "en"}},
        CandidatesCase{"ScriptNamedOutright",
                       {"zh-Hant-TW"},
                       {"zh_Hant_TW", "zh-Hant-TW", "zh-Hant", "zh", "en"}},
        CandidatesCase{"ChineseAloneIsSimplified", {"zh"}, {"zh-Hans", "zh", "en"}},
        CandidatesCase{
            "NorwegianReadsBokmal", {"no_NO", "nn"}, {"no_NO", "no-NO", "no", "nb", "nn", "en"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
