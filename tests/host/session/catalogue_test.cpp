// The wizard's message catalogues: complete, consistent with the sources and with the pane's
// tables, and heard by gettext whatever the locale.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "host/session/messages.h"
#include "tests/support/process_run.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Both paths are fixed when the test is built; po, host and pane are read from the source tree
// itself, not from an installed copy.
const fs::path kSource = INSTALLPANE_SOURCE_DIR;
const std::string kLocale = INSTALLPANE_LOCALE_DIR;

struct Entry {
  std::vector<std::string> forms;  // one translation, or one per plural form
  bool fuzzy = false;
};

// msgid to msgstr of a .po or .pot file, the header and obsolete entries left out.
std::map<std::string, Entry> readCatalogue(const fs::path& path) {
  std::map<std::string, Entry> entries;
  std::ifstream in(path);
  std::string line, id, plural, *current = nullptr;
  Entry entry;
  // Stores the entry read so far and clears the state for the next one. The header has an empty
  // msgid and is dropped here; a repeated msgid replaces the earlier entry.
  const auto flush = [&] {
    if (!id.empty()) entries[id] = entry;
    id.clear(), plural.clear(), entry = {}, current = nullptr;
  };
  const auto unquote = [](const std::string& quoted) {
    std::string text;
    // Begins after the opening quote and stops before the closing one. Apart from \n and \t an
    // escaped character stands for itself, so "a\"b" gives a"b.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
      if (quoted[i] == '\\' && i + 2 < quoted.size()) {
        ++i;
        text += quoted[i] == 'n' ? '\n' : quoted[i] == 't' ? '\t' : quoted[i];
      } else {
        text += quoted[i];
      }
    }
    return text;
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      // A blank line ends an entry. Obsolete entries, whose lines begin with "#~", match no branch
      // below, so id is still empty here and nothing is stored.
      flush();
    } else if (line.starts_with("#,")) {
      // Flags stand above their msgid, so they belong to the entry about to be read, which the
      // last flush left blank.
      entry.fuzzy = line.find("fuzzy") != std::string::npos;
    } else if (line.starts_with("msgid ")) {
      // A long text begins as an empty string and goes on in the quoted lines below it; current
      // says which string those are appended to.
      id = unquote(line.substr(6)), current = &id;
    } else if (line.starts_with("msgid_plural ")) {
      // The plural is not stored, but it needs a string of its own, or its continuation lines
      // would be appended to id.
      plural = unquote(line.substr(13)), current = &plural;
    } else if (line.starts_with("msgstr")) {
      // Matches "msgstr " and "msgstr[0] " alike, the text starting after the first space. current
      // is set again after each push_back, which may move the strings it pointed into.
      entry.forms.push_back(unquote(line.substr(line.find(' ') + 1)));
      current = &entry.forms.back();
    } else if (line.starts_with("\"") && current != nullptr) {
      *current += unquote(line);
    }
  }
  // The last entry need not have a blank line after it.
  flush();
  return entries;
}

// The places a value goes into a text: "%s", "%1$s", Qt's "%1" and the pane's "%@".
std::multiset<std::string> placeholders(const std::string& text) {
  static const std::regex kPlace("%(?:[1-9]\\$[sd]|[sd]|[1-9]|@)");
  // A multiset, so that a placeholder lost or doubled shows: "%2$s ; %1$s" gives "%s" twice, while
  // Qt's "%1" and "%2" stay distinct.
  std::multiset<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlace);
       it != std::sregex_iterator(); ++it) {
    std::string place = it->str();
    // "%2$s" and "%s" take one value alike; reordering is the translator's right.
    if (place.size() == 4) place.erase(1, 2);
    found.insert(place);
  }
  return found;
}

// Sorted because directory_iterator promises no order. The template is left out by its extension,
// .pot.
std::vector<fs::path> catalogues() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(kSource / "po")) {
    if (entry.path().extension() == ".po") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(CatalogueTest, EveryCatalogueTranslatesEveryTextOfTheTemplateKeepingItsPlaceholders) {
  const auto templateEntries = readCatalogue(kSource / "po/installpane.pot");
  // With an empty or misread template the loops below would have nothing to compare and would
  // pass.
  ASSERT_GT(templateEntries.size(), 50u);
  for (const fs::path& po : catalogues()) {
    SCOPED_TRACE(po.filename().string());
    const auto entries = readCatalogue(po);
    for (const auto& [id, entry] : templateEntries) {
      const auto found = entries.find(id);
      // Has to be an assertion, as found is dereferenced next; it ends the whole test at the first
      // text lacking.
      ASSERT_NE(found, entries.end()) << "lacks " << id;
      // msgfmt leaves fuzzy entries out by default, so such a text would be shown untranslated.
      EXPECT_FALSE(found->second.fuzzy) << id;
      ASSERT_FALSE(found->second.forms.empty()) << id;
      for (const std::string& form : found->second.forms) {
        EXPECT_FALSE(form.empty()) << id;
        // Plural forms too are held against the singular msgid, so a form that drops its "%s" or
        // "%d" fails.
        EXPECT_EQ(placeholders(form), placeholders(id)) << id << " as " << form;
      }
    }
    for (const auto& [id, entry] : entries)
      EXPECT_TRUE(templateEntries.contains(id)) << "extra " << id;
  }
}

TEST(CatalogueTest, MsgfmtChecksEveryCatalogue) {
  for (const fs::path& po : catalogues()) {
    // The compiled result goes to /dev/null, as only the checks matter; env finds msgfmt on the
    // PATH.
    const process_run::Result checked =
        process_run::run("/usr/bin/env", {"msgfmt", "--check", "--output-file=/dev/null", po},
                         process_run::Options().withErrorsIntoOutput());
    EXPECT_EQ(checked.exitCode, 0) << po << ": " << process_run::describe(checked) << "\n"
                                   << checked.out;
  }
}

// A text wrapped in tr() that the template lacks would stay English in every language.
TEST(CatalogueTest, TheTemplateHoldsEveryTextTheSourcesAskFor) {
  const char* tmp = std::getenv("TMPDIR");
  // mkstemp replaces the X's in pattern with a unique name and creates the file. The descriptor is
  // closed at once because xgettext opens the file by name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/installpane-pot-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  ASSERT_GE(fd, 0) << pattern;
  ::close(fd);
  // The empty --keyword turns off xgettext's built-in list, so that just the functions named after
  // it count. --force-po writes the file even when no text is found, which the second run needs to
  // join.
  std::vector<std::string> fromSources = {
      "xgettext",     "--from-code=UTF-8",  "--language=C++",   "--keyword=",
      "--keyword=tr", "--keyword=trn:1,2",  "--keyword=uiText", "--keyword=noTr",
      "--force-po",   "--output=" + pattern};
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "host")) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".cpp" || extension == ".h") fromSources.push_back(entry.path().string());
  }
  const process_run::Result sources = process_run::run("/usr/bin/env", fromSources);
  // Adds the form's texts to those of the sources, so it must run second; the .its rules tell
  // xgettext which parts of the XML are texts.
  const process_run::Result form =
      process_run::run("/usr/bin/env", {"xgettext", "--from-code=UTF-8",
                                        "--its=" + (kSource / "po/qt-designer.its").string(),
                                        "--join-existing", "--output=" + pattern,
                                        (kSource / "pane/pane.ui").string()});
  // Read and unlinked before the assertions, since a failing one returns and would leave the file
  // behind.
  const auto extracted = readCatalogue(pattern);
  ::unlink(pattern.c_str());
  ASSERT_EQ(sources.exitCode, 0) << process_run::describe(sources) << "\n" << sources.err;
  ASSERT_EQ(form.exitCode, 0) << process_run::describe(form) << "\n" << form.err;
  const auto shipped = readCatalogue(kSource / "po/installpane.pot");
  // Collected in full before checking, so that one run shows all differences in both directions.
  std::set<std::string> missing, stale;
  for (const auto& [id, entry] : extracted) {
    if (!shipped.contains(id)) missing.insert(id);
  }
  for (const auto& [id, entry] : shipped) {
    if (!extracted.contains(id)) stale.insert(id);
  }
  EXPECT_THAT(missing, ::testing::IsEmpty()) << "run: cmake --build build --target pot";
  EXPECT_THAT(stale, ::testing::IsEmpty()) << "run: cmake --build build --target pot";
}

// The host speaks a language exactly when the pane does, so that the rule picks both alike.
TEST(CatalogueTest, TheCataloguesAreThePaneTablesLanguages) {
  // English is the language of the msgids and needs no catalogue, so it is put into both sets by
  // hand.
  std::set<std::string> fromTables{"en"};
  for (const auto& entry : fs::directory_iterator(kSource / "pane/Resources")) {
    if (entry.path().extension() == ".lproj" && entry.path().stem() != "en") {
      // The folder's stem is turned into the catalogue's spelling first, as the two sets are
      // compared as plain strings.
      fromTables.insert(catalogueName(entry.path().stem().string()));
    }
  }
  std::set<std::string> fromCatalogues{"en"};
  for (const fs::path& po : catalogues()) fromCatalogues.insert(po.stem().string());
  EXPECT_EQ(fromCatalogues, fromTables);
}

TEST(CatalogueTest, OnlyArabicAndHebrewAreWrittenRightToLeft) {
  for (const fs::path& po : catalogues()) {
    const std::string language = po.stem().string();
    const bool rtl = language == "ar" || language == "he";
    // This msgid is a switch in the form of a text: its translation states the writing direction.
    // at() throws if a catalogue lacks it, which fails the test as well.
    EXPECT_EQ(readCatalogue(po).at("default:LTR").forms.at(0), rtl ? "default:RTL" : "default:LTR")
        << language;
  }
}

struct ChoiceCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::optional<std::string> catalogue;
  const char* summary;  // "Summary" in that language
};

class LanguageChoiceTest : public ::testing::TestWithParam<ChoiceCase> {
 protected:
  // Keeps a case's LANGUAGE from reaching a later test when several run in one process.
  void TearDown() override { ::unsetenv("LANGUAGE"); }
};

// Each case in a process of its own under CTest; the variables gettext reads are set as given.
TEST_P(LanguageChoiceTest, ThePanesRuleChoosesTheCatalogueAndGettextSpeaksIt) {
  // Clears all four first, so that the language of whoever runs the tests cannot decide a case.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
  for (const auto& [name, value] : GetParam().environment) ::setenv(name.c_str(), value.c_str(), 1);
  // Keeps an unset variable (nullopt) apart from one set to an empty string.
  const auto lookup = [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  EXPECT_EQ(useLanguage(lookup, kLocale), GetParam().catalogue);
  EXPECT_STREQ(tr("Summary"), GetParam().summary);
  EXPECT_EQ(catalogueLanguage(), GetParam().catalogue);
  // A toolkit that sets the locale from the environment changes nothing.
  std::setlocale(LC_ALL, "C.UTF-8");
  // setlocale changes the process's locale, which gettext also goes by, so this call comes after
  // it and the same translation must still be found.
  keepLanguageHeard();
  EXPECT_STREQ(tr("Summary"), GetParam().summary);
}

// In "is:de_CH" the first language has no catalogue and the second falls back to de, whereas
// "en_GB:de" stops at English, which is nullopt, and never gets to de. The first case matters
// because gettext by itself ignores LANGUAGE in the C locale.
INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageChoiceTest,
    ::testing::Values(
        ChoiceCase{
            "LanguageListUnderTheCLocale", {{"LANGUAGE", "ja"}, {"LC_ALL", "C"}}, "ja", "概要"},
        ChoiceCase{"FirstListedLanguageWithACatalogue",
                   {{"LANGUAGE", "is:de_CH"}},
                   "de",
                   "Zusammenfassung"},
        ChoiceCase{"LocaleOfANotInstalledLanguage", {{"LANG", "ar_EG.UTF-8"}}, "ar", "ملخص"},
        ChoiceCase{"BrazilianRegion", {{"LC_MESSAGES", "pt_BR.UTF-8"}}, "pt_BR", "Resumo"},
        ChoiceCase{"TraditionalChineseByRegion", {{"LANG", "zh_HK.UTF-8"}}, "zh_TW", "摘要"},
        ChoiceCase{"NoCatalogueIsEnglish",
                   {{"LANGUAGE", "is"}, {"LANG", "C.UTF-8"}},
                   std::nullopt,
                   "Summary"},
        ChoiceCase{"EnglishBeforeAnyOther", {{"LANGUAGE", "en_GB:de"}}, std::nullopt, "Summary"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FillCase {
  const char* name;
  const char* text;
  std::vector<std::string_view> values;
  const char* filled;
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, PutsTheValuesWhereTheTranslationSays) {
  const FillCase& c = GetParam();
  std::string filled;
  // Each count of values has its own braced list. Three or more would land in default and be
  // filled with none, so such a case needs a new branch.
  switch (c.values.size()) {
    case 1:
      filled = fill(c.text, {c.values[0]});
      break;
    case 2:
      filled = fill(c.text, {c.values[0], c.values[1]});
      break;
    default:
      filled = fill(c.text, {});
  }
  EXPECT_EQ(filled, c.filled);
}

// Values are not scanned again once put in: "%s%@" given for "%s" comes out unchanged. With two
// places and one value, the second "%s" stays in the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, FillTest,
    ::testing::Values(FillCase{"InTurn", "%s braucht %s", {"--ui", "x"}, "--ui braucht x"},
                      FillCase{"Reordered", "%2$s ; %1$s", {"a", "b"}, "b ; a"},
                      FillCase{"ValueHoldingAPlaceholder", "Ordner: %s", {"%s%@"}, "Ordner: %s%@"},
                      FillCase{"MissingValueLeftAsItStands", "%s und %s", {"a"}, "a und %s"},
                      FillCase{"OtherPercentsUntouched", "100% %d %@", {}, "100% %d %@"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogueFolderTest, BesideTheProgramInTheBuildElseShareLocaleAsInstalled) {
  // The program's path is derived from kLocale, so the case holds wherever the build folder is. In
  // the other, bin is swapped for share/locale beside it.
  EXPECT_EQ(catalogueFolder(fs::path(kLocale).parent_path() / "installpane"), kLocale);
  EXPECT_EQ(catalogueFolder("/opt/installpane/bin/installpane"), "/opt/installpane/share/locale");
}

}  // namespace
}  // namespace host
