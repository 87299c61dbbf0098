// The pane bundle's string table as a key-to-text map.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/pane_bundle.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

class FakePaneBundle : public platform::PaneBundle {
 public:
  FakePaneBundle(Journal& journal, std::map<std::string, std::string> texts)
      : journal_(journal), texts_(std::move(texts)) {}

  // A missing key gives value, or the key itself, as the platform's lookup does.
  std::string localizedStringForKey(const std::string& key, const std::optional<std::string>& value,
                                    const std::optional<std::string>& table) const override {
    journal_.record("bundle.localizedStringForKey(" + key + ", " + text(value) + ", " +
                    text(table) + ")");
    const auto found = texts_.find(key);
    if (found != texts_.end()) return found->second;
    return value.value_or(key);
  }

 private:
  Journal& journal_;
  std::map<std::string, std::string> texts_;
};

}  // namespace pane_doubles
