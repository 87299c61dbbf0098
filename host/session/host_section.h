// The installer section the host gives its pane: shared values and the installation's destination.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/installer_section.h"
#include "platform/text.h"

namespace host {

// A destination as it was chosen: the canonical path of its folder, and the folder that path led
// to then. The hand-off goes to that folder or nowhere.
struct ChosenVolume {
  std::string path;
  platform::FolderIdentity folder;
};

class HostDictionary : public platform::SharedDictionary {
 public:
  void setValueForKey(const std::string& value, const std::string& key) override {
    values_[key] = value;
  }
  std::optional<std::string> valueForKey(const std::string& key) const override {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

class HostInstallerState : public platform::InstallerState, public platform::ChosenFolders {
 public:
  std::optional<std::string> targetVolumePath() const override {
    if (!target_) return std::nullopt;
    return target_->path;
  }
  bool choseFolders() const override { return target_.has_value(); }
  std::optional<platform::FolderIdentity> chosenFolderAt(const std::string& path) const override {
    if (!target_ || !platform::equalsIgnoringCase(target_->path, path)) return std::nullopt;
    return target_->folder;
  }
  // The user picked another destination.
  void setTargetVolume(std::optional<ChosenVolume> target) { target_ = std::move(target); }

 private:
  std::optional<ChosenVolume> target_;
};

class HostSection : public platform::InstallerSection {
 public:
  explicit HostSection(std::optional<ChosenVolume> target) {
    state_.setTargetVolume(std::move(target));
  }

  HostDictionary& sharedDictionary() override { return dictionary_; }
  const HostInstallerState& installerState() const override { return state_; }
  HostInstallerState& installerState() { return state_; }

 private:
  HostDictionary dictionary_;
  HostInstallerState state_;
};

}  // namespace host
