/*
 * Checks how a list of preferred languages is built from locale variables read through a lookup
 * function handed in, so the process's own environment plays no part. Each row of a table pairs a
 * small map of variables with the list it must give, and one parameterised test runs them. Two
 * further tests cover LANGUAGE lists that go past the limit on entries.
 */
#include "platform/preferred_languages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

struct LanguagesCase {
  // Becomes the end of the generated test's name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  std::map<std::string, std::string> environment;
  std::vector<std::string> languages;
};

void PrintTo(const LanguagesCase& c, std::ostream* os) { *os << c.name; }

// A repeated language keeps its first place: LANGUAGE de:fr:de with LANG fr gives de, fr, since
// the second de and the locale's fr are already listed.
const LanguagesCase kCases[] = {
    {"NothingSet", {}, {}},
    {"LanguageListThenLocale",
     {{"LANGUAGE", "de:fr_FR"}, {"LANG", "ja_JP.UTF-8"}},
     {"de", "fr_FR", "ja_JP.UTF-8"}},
    {"LcAllOverridesTheOthers",
     {{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ja_JP"}},
     {"fr_FR.UTF-8"}},
    {"LcMessagesOverLang", {{"LC_MESSAGES", "de_DE"}, {"LANG", "ja_JP"}}, {"de_DE"}},
    {"EmptyCountsAsUnset", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ja_JP"}}, {"ja_JP"}},
    {"CLocaleNamesNoLanguageAndHidesTheRest", {{"LC_ALL", "C"}, {"LANG", "de_DE"}}, {}},
    {"CAndPosixInAnyForm", {{"LANGUAGE", "C:POSIX:C.UTF-8:de"}, {"LANG", "POSIX"}}, {"de"}},
    {"LanguageCountsUnderTheCLocale", {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, {"de"}},
    {"EmptyListEntries", {{"LANGUAGE", "::de::fr:"}}, {"de", "fr"}},
    {"EachOnce", {{"LANGUAGE", "de:fr:de"}, {"LANG", "fr"}}, {"de", "fr"}},
};

class PreferredLanguagesTest : public ::testing::TestWithParam<LanguagesCase> {};

TEST_P(PreferredLanguagesTest, InTheOrderOfTheLocaleVariables) {
  const auto& environment = GetParam().environment;
  const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    // A name missing from the map gives nullopt, while one set to "" gives an empty string;
    // EmptyCountsAsUnset needs the two kept apart.
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(preferredLanguages(lookup), GetParam().languages);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferredLanguagesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 26,000 entries (130 KB) cost what their first few do: only those are read, and the locale still
// comes after them.
TEST(PreferredLanguages, ALongListCountsOnlyItsFirstEntries) {
  std::string list;
  std::vector<std::string> first;
  for (int k = 0; k < 26000; ++k) {
    std::string entry = "x";
    entry += std::to_string(k);
    if (first.size() < kMaxLanguageEntries) first.push_back(entry);
    if (k > 0) list += ':';
    list += entry;
  }
  first.push_back("ja_JP");
  const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "LANGUAGE") return list;
    if (name == "LANG") return "ja_JP";
    return std::nullopt;
  };
  EXPECT_EQ(preferredLanguages(lookup), first);
}

TEST(PreferredLanguages, ABoundedListKeepsItsFirstEntriesAsWritten) {
  std::string exactly;
  for (std::size_t k = 0; k < kMaxLanguageEntries; ++k) exactly += k == 0 ? "de" : ":de";
  EXPECT_EQ(boundedLanguageList(exactly), exactly);
  // Entries are counted as written, repeats included: this list is nothing but de, yet it is full,
  // so fr and it are cut off.
  EXPECT_EQ(boundedLanguageList(exactly + ":fr:it"), exactly);
  EXPECT_EQ(boundedLanguageList(exactly + ":"), exactly);
  EXPECT_EQ(boundedLanguageList("de::fr:"), "de::fr:");
  EXPECT_EQ(boundedLanguageList(""), "");
}

}  // namespace
}  // namespace platform
