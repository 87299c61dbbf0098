// The entry points of the pane's shared library; see plugin_exports.h for the interface.
#include "pane/plugin_exports.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "finder/applications_scan.h"
#include "finder/display_name.h"
#include "finder/profile.h"
#include "pane/choice_pane.h"
#include "platform/plugin_platform.h"

namespace {

// The size plus one takes in the terminating NUL that c_str supplies. The block comes from malloc
// because the receiver releases it with free.
char* copyString(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::vector<std::string> toStrings(const char* const* items, std::size_t count) {
  std::vector<std::string> strings;
  if (items == nullptr) return strings;
  strings.reserve(count);
  // A null item becomes an empty string rather than being skipped, so positions and count still
  // match the caller's array.
  for (std::size_t i = 0; i < count; ++i) strings.emplace_back(items[i] ? items[i] : "");
  return strings;
}

// Appends strings to list; false, with list as it was, when memory runs out.
bool append(CSStringList& list, const std::vector<std::string>& strings, std::size_t from) {
  // Returning here keeps the subtraction below from wrapping and realloc from being asked for no
  // extra room.
  if (from >= strings.size()) return true;
  const std::size_t added = strings.size() - from;
  // With null items realloc acts as malloc. On failure it leaves the old block valid, so the
  // result is checked before it replaces list.items.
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
    // This function's own address lies inside the library, so the lookup leads to the bundle
    // holding it.
    std::unique_ptr<const platform::PaneBundle> bundle =
        platform::bundleForCode(reinterpret_cast<const void*>(&InstallerPaneCreate));
    if (bundle == nullptr) return nullptr;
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
  // Only the steps before the first append can throw, so after a catch names is unchanged and
  // folders is empty.
  try {
    std::vector<std::string> nameList =
        names != nullptr ? toStrings(names->items, names->count) : std::vector<std::string>();
    // Marks where the scan's names begin: with 2 names passed in and 3 found, append copies
    // indexes 2 to 4.
    const std::size_t known = nameList.size();
    const std::vector<std::string> found =
        finder::getBundles(*platform::diskBundleReader(), folder, nameList, depth);
    if (names != nullptr) append(*names, nameList, known);
    append(folders, found, 0);
  } catch (...) {
  }
  return folders;
}
}
