// The entry points of the pane's shared library; see plugin_exports.h for the interface.
#include "pane/plugin_exports.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "finder/applications_scan.h"
#include "finder/display_name.h"
#include "finder/profile.h"
#include "pane/choice_pane.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/lproj_pane_bundle.h"
#include "platform/linux/preferred_languages.h"
#include "platform/path.h"

namespace {

// The languages come from the process's own environment, read when the bundle is made.
std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The bundle folder around the library at libraryPath, which the bundle keeps in
// Contents/Linux/.
std::string bundleHolding(const std::string& libraryPath) {
  const std::string library = platform::absolutePath(libraryPath).value_or(libraryPath);
  return platform::parentPath(platform::parentPath(platform::parentPath(library)));
}

char* copyString(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::vector<std::string> toStrings(const char* const* items, std::size_t count) {
  std::vector<std::string> strings;
  if (items == nullptr) return strings;
  strings.reserve(count);
  for (std::size_t i = 0; i < count; ++i) strings.emplace_back(items[i] ? items[i] : "");
  return strings;
}

// Appends strings to list; false, with list as it was, when memory runs out.
bool append(CSStringList& list, const std::vector<std::string>& strings, std::size_t from) {
  if (from >= strings.size()) return true;
  const std::size_t added = strings.size() - from;
  auto* items = static_cast<char**>(std::realloc(list.items, (list.count + added) * sizeof(char*)));
  if (items == nullptr) return false;
  list.items = items;
  for (std::size_t i = 0; i < added; ++i) {
    char* copy = copyString(strings[from + i]);
    if (copy == nullptr) return false;
    list.items[list.count++] = copy;
  }
  return true;
}

}  // namespace

extern "C" {

platform::InstallerPane* InstallerPaneCreate(const platform::PaneServices* services) {
  if (services == nullptr) return nullptr;
  try {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&InstallerPaneCreate), &info) == 0 ||
        info.dli_fname == nullptr) {
      return nullptr;
    }
    auto bundle = std::make_unique<platform::LprojPaneBundle>(
        bundleHolding(info.dli_fname), platform::preferredLanguages(environment));
    return new ChoicePane(*services, std::move(bundle));
  } catch (...) {
    return nullptr;
  }
}

char* getDisplayName(const char* const* names, std::size_t count) {
  try {
    return copyString(finder::getDisplayName(toStrings(names, count)));
  } catch (...) {
    return nullptr;
  }
}

CSStringList getBundles(const char* folder, CSStringList* names, std::int32_t depth) {
  CSStringList folders{nullptr, 0};
  if (folder == nullptr) return folders;
  try {
    std::vector<std::string> nameList =
        names != nullptr ? toStrings(names->items, names->count) : std::vector<std::string>();
    const std::size_t known = nameList.size();
    const platform::DiskBundleReader reader;
    const std::vector<std::string> found = finder::getBundles(reader, folder, nameList, depth);
    if (names != nullptr) append(*names, nameList, known);
    append(folders, found, 0);
  } catch (...) {
  }
  return folders;
}
}
