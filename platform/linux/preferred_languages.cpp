/*
 * Lists the preferred languages in order, first the entries of a bounded LANGUAGE and then one
 * locale variable, both passed through add, which drops duplicates and locales that name no
 * language.
 */
#include "platform/linux/preferred_languages.h"

#include <algorithm>
#include <string_view>

namespace platform {
namespace {

bool namesLanguage(std::string_view locale) {
  // Only the test ignores codeset and modifier: "C.UTF-8" is dropped as "C", while "de_DE.UTF-8"
  // is kept whole.
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  return !name.empty() && name != "C" && name != "POSIX";
}

void add(std::vector<std::string>& languages, std::string_view locale) {
  if (!namesLanguage(locale)) return;
  if (std::find(languages.begin(), languages.end(), locale) != languages.end()) return;
  languages.emplace_back(locale);
}

}  // namespace

std::string boundedLanguageList(std::string_view list) {
  std::size_t end = 0;
  for (std::size_t entries = 1; entries <= kMaxLanguageEntries; ++entries) {
    end = list.find(':', end);
    if (end == std::string_view::npos) return std::string(list);
    // The last colon is not stepped over, so the cut falls before it: with a limit of 2, "a:b:c"
    // gives "a:b".
    if (entries < kMaxLanguageEntries) ++end;
  }
  return std::string(list.substr(0, end));
}

std::vector<std::string> preferredLanguages(const EnvironmentLookup& lookup) {
  std::vector<std::string> languages;
  if (const auto list = lookup("LANGUAGE")) {
    const std::string bounded = boundedLanguageList(*list);
    std::string_view rest = bounded;
    while (true) {
      const std::size_t colon = rest.find(':');
      add(languages, rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = lookup(name);
    if (!value || value->empty()) continue;
    add(languages, *value);
    // The first variable with a value decides, even when add drops it: LC_ALL=C keeps LANG from
    // being looked up.
    break;
  }
  return languages;
}

}  // namespace platform
