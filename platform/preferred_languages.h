// The user's preferred languages, from the locale variables, and the language folders they name:
// the one rule by which the pane's string tables and the wizard's catalogues pick a language.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The value of an environment variable, or none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The entries of LANGUAGE (a colon list), then the locale that messages use: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, as the C library picks it. Values come as they
// stand ("de_DE.UTF-8"), each once, in that order; empty entries and the C and POSIX locales
// (also "C.UTF-8") name no language and are left out. Unlike gettext, LANGUAGE counts even when
// the locale is C: our texts do not depend on the locale's character set.
// Only the first kMaxLanguageEntries entries of LANGUAGE count: a list of thousands would
// otherwise cost a lookup of every table and catalogue for each.
std::vector<std::string> preferredLanguages(const EnvironmentLookup& lookup);

inline constexpr std::size_t kMaxLanguageEntries = 32;

// A LANGUAGE list cut after its first kMaxLanguageEntries entries, as the C library is to read it.
std::string boundedLanguageList(std::string_view list);

// The language folder names to try for a list of preferred languages, best first: each
// language's own form without its encoding or modifier, then with a hyphen for the underscore,
// then the language alone ("pt_BR.UTF-8" gives "pt_BR", "pt-BR", "pt"); English last. Chinese
// adds its script's folder before the language ("zh_TW" gives "zh-Hant", "zh_CN" and "zh"
// "zh-Hans"), Norwegian and Nynorsk add "nb", any Portuguese "pt-BR".
std::vector<std::string> languageFolderCandidates(const std::vector<std::string>& preferred);

}  // namespace platform
