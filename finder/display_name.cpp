#include "finder/display_name.h"

#include "finder/profile.h"
#include "platform/text.h"

namespace finder {

std::string DisplayNameFold::base() { return cCSAppDisplayName; }

DisplayNameFold::DisplayNameFold(const std::vector<std::string>& names) {
  for (const std::string& name : names) append(name);
}

void DisplayNameFold::append(const std::string& name) {
  ++count_;
  // The number is the position of the entry that matched, always put behind the base; entries
  // before a match are not compared again.
  if (platform::equalsIgnoringCase(candidate_, name)) {
    candidate_ = base() + " (" + std::to_string(count_) + ")";
  }
}

std::string DisplayNameFold::appendNext() {
  std::string name = candidate_;
  append(name);
  return name;
}

std::string getDisplayName(const std::vector<std::string>& names) {
  return DisplayNameFold(names).next();
}

}  // namespace finder
