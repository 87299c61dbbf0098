/*
 * Answers string lookups for one bundle folder from its language tables. The constructor settles
 * the folder and the candidate languages first, because findTable needs both, then keeps the
 * default table in memory; a lookup in any other table goes through findTable each time.
 */
#include "platform/linux/lproj_pane_bundle.h"

#include <string_view>
#include <utility>

#include "platform/path.h"

namespace platform {
namespace {

constexpr std::string_view kDefaultTable = "Localizable";

}  // namespace

LprojPaneBundle::LprojPaneBundle(std::string bundlePath,
                                 const std::vector<std::string>& preferredLanguages)
    : bundlePath_(std::move(bundlePath)),
      candidates_(languageFolderCandidates(preferredLanguages)) {
  // With no table found, language_ stays none and defaultTable_ empty, so default lookups give the
  // fallback.
  if (auto found = findTable(std::string(kDefaultTable))) {
    language_ = std::move(found->language);
    defaultTable_ = std::move(found->entries);
  }
}

std::optional<LprojPaneBundle::Found> LprojPaneBundle::findTable(const std::string& name) const {
  // A table name is a file name in the language folder, never a way out of it.
  if (!isEntryName(name)) return std::nullopt;
  // The language is chosen per table: with candidates de and en, a table only en.lproj holds comes
  // from en even when language() is "de".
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
  // A key missing here is not sought in the next language.
  return entry != found->entries.end() ? entry->second : fallback();
}

}  // namespace platform
