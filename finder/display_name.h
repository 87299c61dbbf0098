// Unique display names for the entries of the installation list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace finder {

// The display name for the entry that follows names: cCSAppDisplayName, numbered "NAME (i)" after
// the 1-based position i of each entry it meets, ignoring case, in one walk of the list.
std::string getDisplayName(const std::vector<std::string>& names);

// getDisplayName's walk kept open while a list grows by appending: each appended name is compared
// once, so naming n entries costs n comparisons rather than n² / 2, with the same names.
class DisplayNameFold {
 public:
  DisplayNameFold() = default;
  // The walk over names so far.
  explicit DisplayNameFold(const std::vector<std::string>& names);

  void append(const std::string& name);
  // What getDisplayName gives over the names appended so far.
  const std::string& next() const { return candidate_; }
  // next(), appended as the name of the entry that follows, as a list grown by its own names is.
  std::string appendNext();

 private:
  std::size_t count_ = 0;
  std::string candidate_ = base();
  static std::string base();
};

// text with displayName, a profile's cCSAppDisplayName, in place of every "%@", as the pane's
// texts, its view and the host's texts that name the target all take it: a plain replacement in
// one pass, the name itself never searched again.
std::string withDisplayName(std::string_view text, std::string_view displayName);

}  // namespace finder
