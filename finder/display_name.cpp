#include "finder/display_name.h"

#include <cstddef>

#include "finder/profile.h"
#include "platform/text.h"

namespace finder {

std::string getDisplayName(const std::vector<std::string>& names) {
  const std::string base = cCSAppDisplayName;
  std::string candidate = base;
  // The number is the position of the entry that matched, always put behind the base; entries
  // before a match are not compared again.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (platform::equalsIgnoringCase(candidate, names[i])) {
      candidate = base + " (" + std::to_string(i + 1) + ")";
    }
  }
  return candidate;
}

}  // namespace finder
