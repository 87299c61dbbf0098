// Which entries of the installation list the pane's screen shows: all of them when they fit, else
// a page, turned with n and p, and turned to the chosen entry's page when the list or the choice
// changes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace host {

class InstallationListPages {
 public:
  // Lays out count entries, of which selected is chosen (-1 for none), on a screen where
  // rowsFor(paged) entries fit beside the rest of the step, with or without a page's own lines.
  void layOut(std::size_t count, long selected,
              const std::function<std::size_t(bool paged)>& rowsFor);

  bool paged() const { return paged_; }
  // The entries shown, from first to before end.
  std::size_t first() const { return start_; }
  std::size_t end() const;
  // The chosen entry when it is on another page than the one shown; it is shown above the page.
  std::optional<std::size_t> chosenElsewhere() const;

  // n and p turn the pages of a list that now holds count entries; false for any other line.
  bool turn(std::string_view line, std::size_t count);

 private:
  bool paged_ = false;
  std::size_t start_ = 0;
  std::size_t size_ = 1;
  // The list and choice the page was turned for.
  long selected_ = -1;
  std::size_t count_ = 0;
};

}  // namespace host
