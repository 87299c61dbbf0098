#include "platform/linux/lproj_pane_bundle.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace platform {
namespace {

constexpr std::string_view kDefaultTable = "Localizable";

void addOnce(std::vector<std::string>& list, std::string item) {
  if (item.empty() || std::find(list.begin(), list.end(), item) != list.end()) return;
  list.push_back(std::move(item));
}

// A table name is a file name in the language folder, never a way out of it.
bool isTableName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

std::vector<std::string> languageFolderCandidates(const std::vector<std::string>& preferred) {
  std::vector<std::string> candidates;
  for (const std::string& locale : preferred) {
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    // A language folder is a plain name; anything with a path in it matches none.
    if (!isTableName(name)) continue;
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
      const bool traditional =
          rest.starts_with("Hant") || rest == "TW" || rest == "HK" || rest == "MO";
      addOnce(candidates, traditional ? "zh-Hant" : "zh-Hans");
    }
    addOnce(candidates, language);
    // Norwegian's written standard Bokmål serves readers of "no" and of Nynorsk; Portuguese of
    // Portugal reads Brazil's before English.
    if (language == "no" || language == "nn") addOnce(candidates, "nb");
    if (language == "pt") addOnce(candidates, "pt-BR");
  }
  addOnce(candidates, "en");
  return candidates;
}

LprojPaneBundle::LprojPaneBundle(std::string bundlePath,
                                 const std::vector<std::string>& preferredLanguages)
    : bundlePath_(std::move(bundlePath)),
      candidates_(languageFolderCandidates(preferredLanguages)) {
  if (auto found = findTable(std::string(kDefaultTable))) {
    language_ = std::move(found->language);
    defaultTable_ = std::move(found->entries);
  }
}

std::optional<LprojPaneBundle::Found> LprojPaneBundle::findTable(const std::string& name) const {
  if (!isTableName(name)) return std::nullopt;
  for (const std::string& language : candidates_) {
    const std::string path =
        bundlePath_ + "/Contents/Resources/" + language + ".lproj/" + name + ".strings";
    if (auto entries = readStringsFile(path)) return Found{language, std::move(*entries)};
  }
  return std::nullopt;
}

std::string LprojPaneBundle::localizedStringForKey(const std::string& key,
                                                   const std::optional<std::string>& value,
                                                   const std::optional<std::string>& table) const {
  const auto fallback = [&] { return value ? *value : key; };
  if (!table || table->empty() || *table == kDefaultTable) {
    const auto entry = defaultTable_.find(key);
    return entry != defaultTable_.end() ? entry->second : fallback();
  }
  const auto found = findTable(*table);
  if (!found) return fallback();
  const auto entry = found->entries.find(key);
  return entry != found->entries.end() ? entry->second : fallback();
}

}  // namespace platform
