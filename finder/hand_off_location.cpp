#include "finder/hand_off_location.h"

#include "platform/text.h"

namespace finder {

std::string volumePrefix(const std::optional<std::string>& targetVolumePath) {
  if (!targetVolumePath || platform::characterCount(*targetVolumePath) <= 1) return "";
  return *targetVolumePath;
}

std::string privateFolderPath(std::string_view volumePrefix) {
  return std::string(volumePrefix) + "/private";
}

std::string temporaryFolderPath(std::string_view volumePrefix) {
  return privateFolderPath(volumePrefix) + "/tmp";
}

std::string handOffLinkPath(std::string_view volumePrefix, std::string_view className) {
  return temporaryFolderPath(volumePrefix) + "/" + std::string(className);
}

}  // namespace finder
