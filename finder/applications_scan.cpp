#include "finder/applications_scan.h"

#include "finder/display_name.h"
#include "finder/installation_rules.h"
#include "finder/profile.h"
#include "platform/text.h"

namespace finder {
namespace {

// names and fold grow together, so each name costs one comparison however long the list gets.
std::vector<std::string> scan(const platform::BundleReader& reader, const std::string& folder,
                              std::vector<std::string>& names, DisplayNameFold& fold,
                              std::int32_t depth) {
  std::vector<std::string> found;
  for (const BundleFacts& entry : reader.bundlesFromDirectory(folder)) {
    if (entry.identifier) {
      // A bundle is never searched, whether it qualifies or not.
      if (scanTest(entry, builtInPane().app)) {
        found.push_back(platform::installationFolder(entry.bundlePath));
        names.push_back(fold.appendNext());
      }
      continue;
    }
    if (depth <= 0 || !platform::containsIgnoringCase(entry.bundlePath, cCSAppFolder)) continue;
    // The lowered depth stays lowered for the later entries of this listing.
    --depth;
    std::vector<std::string> inner = scan(reader, entry.bundlePath, names, fold, depth);
    found.insert(found.end(), inner.begin(), inner.end());
  }
  return found;
}

}  // namespace

std::vector<std::string> getBundles(const platform::BundleReader& reader, const std::string& folder,
                                    std::vector<std::string>& names, std::int32_t depth) {
  DisplayNameFold fold(names);
  return scan(reader, folder, names, fold, depth);
}

}  // namespace finder
