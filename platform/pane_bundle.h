// The pane bundle's resources: its string table.
#pragma once

#include <optional>
#include <string>

namespace platform {

class PaneBundle {
 public:
  virtual ~PaneBundle() = default;
  // The text of key in the named table (the default table when none), in the user's language. A
  // key the table lacks gives value, or the key itself when no value is given.
  virtual std::string localizedStringForKey(const std::string& key,
                                            const std::optional<std::string>& value,
                                            const std::optional<std::string>& table) const = 0;
};

}  // namespace platform
