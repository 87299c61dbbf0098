// The installer section: its shared dictionary and the installer state with the target volume.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/installer_section.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Plays the installer section as one object that owns its dictionary and state and hands out
// references to them, so they live as long as the section. Calls through the interfaces are
// journaled; a test that reads or sets values and volume directly adds no entries. A missing key
// or an unset volume comes back as an empty optional.
class FakeSharedDictionary : public platform::SharedDictionary {
 public:
  explicit FakeSharedDictionary(Journal& journal) : journal_(journal) {}

  void setValueForKey(const std::string& value, const std::string& key) override {
    journal_.record("dict.setValueForKey(" + value + ", " + key + ")");
    // Replaces an earlier value under the same key; the journal still shows both writes.
    values[key] = value;
  }
  std::optional<std::string> valueForKey(const std::string& key) const override {
    journal_.record("dict.valueForKey(" + key + ")");
    const auto found = values.find(key);
    // A key stored with an empty string still counts as found.
    if (found == values.end()) return std::nullopt;
    return found->second;
  }

  std::map<std::string, std::string> values;

 private:
  Journal& journal_;
};

class FakeInstallerState : public platform::InstallerState {
 public:
  explicit FakeInstallerState(Journal& journal) : journal_(journal) {}

  std::optional<std::string> targetVolumePath() const override {
    journal_.record("state.targetVolumePath()");
    return volume;
  }

  // Empty until a test sets it, which has to happen before the code under test asks.
  std::optional<std::string> volume;

 private:
  Journal& journal_;
};

class FakeInstallerSection : public platform::InstallerSection {
 public:
  explicit FakeInstallerSection(Journal& journal)
      : dictionary(journal), state(journal), journal_(journal) {}

  platform::SharedDictionary& sharedDictionary() override {
    journal_.record("section.sharedDictionary()");
    return dictionary;
  }
  const platform::InstallerState& installerState() const override {
    journal_.record("section.installerState()");
    return state;
  }

  FakeSharedDictionary dictionary;
  FakeInstallerState state;

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
