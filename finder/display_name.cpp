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

std::string withDisplayName(std::string_view text, std::string_view name) {
  constexpr std::string_view kPlaceholder = "%@";
  std::string filled;
  filled.reserve(text.size());
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(kPlaceholder, from);
    filled.append(text.substr(from, at - from));
    if (at == std::string_view::npos) return filled;
    filled.append(name);
    from = at + kPlaceholder.size();
  }
}

}  // namespace finder
