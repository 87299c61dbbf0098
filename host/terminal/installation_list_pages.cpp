#include "host/terminal/installation_list_pages.h"

#include <algorithm>

namespace host {

void InstallationListPages::layOut(std::size_t count, long selected,
                                   const std::function<std::size_t(bool paged)>& rowsFor) {
  paged_ = count > rowsFor(false);
  size_ = paged_ ? rowsFor(true) : std::max<std::size_t>(count, 1);
  // A new list or a new choice turns to the chosen entry's page.
  if (selected != selected_ || count != count_) {
    start_ = selected >= 0 && static_cast<std::size_t>(selected) < count
                 ? static_cast<std::size_t>(selected) / size_ * size_
                 : 0;
    selected_ = selected;
    count_ = count;
  }
  // A list that no longer pages (the terminal grew) is shown from its start.
  if (!paged_ || start_ >= count) start_ = 0;
}

std::size_t InstallationListPages::end() const { return std::min(count_, start_ + size_); }

std::optional<std::size_t> InstallationListPages::chosenElsewhere() const {
  if (!paged_ || selected_ < 0) return std::nullopt;
  const auto chosen = static_cast<std::size_t>(selected_);
  if (chosen >= count_ || (chosen >= start_ && chosen < end())) return std::nullopt;
  return chosen;
}

bool InstallationListPages::turn(std::string_view line, std::size_t count) {
  if (line == "n" && start_ + size_ < count)
    start_ += size_;
  else if (line == "p")
    start_ = start_ > size_ ? start_ - size_ : 0;
  return line == "n" || line == "p";
}

}  // namespace host
