/*
 * Turns locale settings into an ordered list of folder names to try. preferredLanguages gathers
 * locale strings through the caller's lookup, and languageFolderCandidates expands each into
 * folder spellings. Both keep the first occurrence of a duplicate, so position in the list is
 * priority.
 */
#include "platform/preferred_languages.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/path.h"

namespace platform {
namespace {

bool namesLanguage(std::string_view locale) {
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  return !name.empty() && name != "C" && name != "POSIX";
}

void add(std::vector<std::string>& languages, std::string_view locale) {
  if (!namesLanguage(locale)) return;
  // Compares whole strings, so "de_DE" and "de_DE.UTF-8" both stay; the folder names they share
  // are merged later by addOnce.
  if (std::find(languages.begin(), languages.end(), locale) != languages.end()) return;
  languages.emplace_back(locale);
}

void addOnce(std::vector<std::string>& list, std::string item) {
  // An item can be empty when a locale starts with its separator: "_DE" has no language part.
  if (item.empty() || std::find(list.begin(), list.end(), item) != list.end()) return;
  list.push_back(std::move(item));
}

}  // namespace

std::string boundedLanguageList(std::string_view list) {
  std::size_t end = 0;
  for (std::size_t entries = 1; entries <= kMaxLanguageEntries; ++entries) {
    end = list.find(':', end);
    if (end == std::string_view::npos) return std::string(list);
    // Steps past the colon so the next search finds a new one; the last pass stays on it, leaving
    // the cut list without a trailing colon.
    if (entries < kMaxLanguageEntries) ++end;
  }
  return std::string(list.substr(0, end));
}

std::vector<std::string> preferredLanguages(const EnvironmentLookup& lookup) {
  std::vector<std::string> languages;
  if (const auto list = lookup("LANGUAGE")) {
    // Must outlive rest, which is a view into it.
    const std::string bounded = boundedLanguageList(*list);
    std::string_view rest = bounded;
    while (true) {
      const std::size_t colon = rest.find(':');
      add(languages, rest.substr(0, colon));
      // Must come before the step below: npos + 1 wraps to 0, which would remove nothing and loop
      // forever.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = lookup(name);
    if (!value || value->empty()) continue;
    add(languages, *value);
    // Stops at the first non-empty variable even if add rejected it, so LC_ALL=C hides LANG=de_DE.
    break;
  }
  return languages;
}

std::vector<std::string> languageFolderCandidates(const std::vector<std::string>& preferred) {
  std::vector<std::string> candidates;
  for (const std::string& locale : preferred) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    // A language folder is a plain name; anything with a path in it matches none.
    if (!isEntryName(name)) continue;
    const std::size_t regionStart = name.find_first_of("_-");
    const std::string language = name.substr(0, regionStart);
    if (regionStart != std::string::npos) {
      std::string underscored = name;
      std::replace(underscored.begin(), underscored.end(), '-', '_');
      std::string hyphenated = name;
      std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
      addOnce(candidates, underscored);
      addOnce(candidates, hyphenated);
    }
    // Chinese folders are named by script, which locales give by region (zh_TW) or by name.
    if (language == "zh") {
      const std::string rest = regionStart == std::string::npos ? "" : name.substr(regionStart + 1);
      // "zh_Hant_HK" leaves "Hant_HK" and matches by prefix; regions must match whole, so
      // "zh_Hans_HK" stays simplified.
      const bool traditional =
          rest.starts_with("Hant") || rest == "TW" || rest == "HK" || rest == "MO";
      addOnce(candidates, traditional ? "zh-Hant" : "zh-Hans");
    }
    addOnce(candidates, language);
    // Norwegian's written standard Bokmål serves readers of "no" and of Nynorsk; Portuguese of
    // Portugal reads Brazil's before English.
    if (language == "no" || language == "nn") addOnce(candidates, "nb");
    // "pt_PT" yields pt_PT, pt-PT, pt, pt-BR; for "pt_BR" this adds nothing new.
    if (language == "pt") addOnce(candidates, "pt-BR");
  }
  // If English was already preferred, it keeps its earlier place.
  addOnce(candidates, "en");
  return candidates;
}

}  // namespace platform
