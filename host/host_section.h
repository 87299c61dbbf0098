// The installer section the host gives its pane: shared values and the installation's destination.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/installer_section.h"

namespace host {

// A later value for a key replaces the earlier one, and entries last as long as the HostSection
// that holds the dictionary.
class HostDictionary : public platform::SharedDictionary {
 public:
  void setValueForKey(const std::string& value, const std::string& key) override {
    values_[key] = value;
  }
  // An unset key gives nullopt, while a key set to an empty string gives that empty string, so the
  // caller can tell the two apart.
  std::optional<std::string> valueForKey(const std::string& key) const override {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

class HostInstallerState : public platform::InstallerState {
 public:
  std::optional<std::string> targetVolumePath() const override { return target_; }
  // The user picked another destination.
  void setTargetVolumePath(std::optional<std::string> target) { target_ = std::move(target); }

 private:
  std::optional<std::string> target_;
};

class HostSection : public platform::InstallerSection {
 public:
  explicit HostSection(std::optional<std::string> target) { state_.setTargetVolumePath(target); }

  HostDictionary& sharedDictionary() override { return dictionary_; }
  const HostInstallerState& installerState() const override { return state_; }
  // Hands out the same state_ as the const overload, but changeable: a target set through it is
  // what targetVolumePath gives from the next call on.
  HostInstallerState& installerState() { return state_; }

 private:
  HostDictionary dictionary_;
  HostInstallerState state_;
};

}  // namespace host
