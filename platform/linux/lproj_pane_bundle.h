// The pane bundle's string tables: Contents/Resources/<language>.lproj/<table>.strings inside the
// bundle folder, "Localizable" being the default table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/strings_file.h"
#include "platform/pane_bundle.h"
#include "platform/preferred_languages.h"

namespace platform {

class LprojPaneBundle : public PaneBundle {
 public:
  // Each table comes from the first candidate language whose folder holds it in readable form,
  // so a missing or broken translation falls back to the next language and then to English. The
  // default table is read once, here; another table on each lookup.
  LprojPaneBundle(std::string bundlePath, const std::vector<std::string>& preferredLanguages);

  // A value given as "" is a value, and comes back as "".
  std::string localizedStringForKey(const std::string& key, const std::optional<std::string>& value,
                                    const std::optional<std::string>& table) const override;

  // The language folder the default table came from ("de"), or none when no language had it.
  const std::optional<std::string>& language() const { return language_; }

 private:
  struct Found {
    std::string language;
    StringsTable entries;
  };
  std::optional<Found> findTable(const std::string& name) const;

  std::string bundlePath_;
  std::vector<std::string> candidates_;
  std::optional<std::string> language_;
  StringsTable defaultTable_;
};

}  // namespace platform
