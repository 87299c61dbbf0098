// One ordered record of every call the pane makes on its doubles, so a test can check the orders
// the pane must keep across controls, host and platform.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pane_doubles {

class Journal {
 public:
  void record(std::string entry) { entries_.push_back(std::move(entry)); }
  const std::vector<std::string>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

  // The entries that start with one of prefixes, in journal order.
  std::vector<std::string> of(std::initializer_list<std::string_view> prefixes) const {
    std::vector<std::string> picked;
    for (const std::string& entry : entries_) {
      for (std::string_view prefix : prefixes) {
        if (std::string_view(entry).starts_with(prefix)) {
          picked.push_back(entry);
          break;
        }
      }
    }
    return picked;
  }

  std::size_t count(std::string_view prefix) const { return of({prefix}).size(); }

 private:
  std::vector<std::string> entries_;
};

inline std::string text(bool flag) { return flag ? "true" : "false"; }
inline std::string text(const std::optional<std::string>& value) {
  return value ? *value : "<none>";
}

}  // namespace pane_doubles
