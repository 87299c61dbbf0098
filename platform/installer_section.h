// The installer's section of the pane: its shared values and the state of the installation.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Values under string keys, shared with the rest of the installation.
class SharedDictionary {
 public:
  virtual ~SharedDictionary() = default;
  virtual void setValueForKey(const std::string& value, const std::string& key) = 0;
  virtual std::optional<std::string> valueForKey(const std::string& key) const = 0;
};

class InstallerState {
 public:
  virtual ~InstallerState() = default;
  // The path of the volume the installation targets, or none.
  virtual std::optional<std::string> targetVolumePath() const = 0;
};

class InstallerSection {
 public:
  virtual ~InstallerSection() = default;
  virtual SharedDictionary& sharedDictionary() = 0;
  virtual const InstallerState& installerState() const = 0;
};

}  // namespace platform
