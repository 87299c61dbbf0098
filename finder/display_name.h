// Unique display names for the entries of the installation list.
#pragma once

#include <string>
#include <vector>

namespace finder {

// The display name for the entry that follows names: cCSAppDisplayName, numbered "NAME (i)" after
// the 1-based position i of each entry it meets, ignoring case, in one walk of the list.
std::string getDisplayName(const std::vector<std::string>& names);

}  // namespace finder
