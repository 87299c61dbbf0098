#include "finder/hand_off_location.h"

#include "platform/text.h"

namespace finder {

std::string volumePrefix(const std::optional<std::string>& targetVolumePath) {
  if (!targetVolumePath || platform::characterCount(*targetVolumePath) <= 1) return "";
  return *targetVolumePath;
}

std::string privateFolderPath(std::string_view volumePrefix) {
  return std::string(volumePrefix) + "/" + std::string(kPrivateFolderName);
}

std::string temporaryFolderPath(std::string_view volumePrefix) {
  return privateFolderPath(volumePrefix) + "/" + std::string(kTemporaryFolderName);
}

std::string volumeFolderPath(std::string_view volumePrefix) {
  return volumePrefix.empty() ? "/" : std::string(volumePrefix);
}

bool trustsOwner(std::uint32_t owner, std::uint32_t runningUser) {
  return owner == 0 || owner == runningUser;
}

std::optional<platform::HandOffDistrust> handOffFolderFault(std::uint32_t owner, std::uint32_t mode,
                                                            std::uint32_t runningUser,
                                                            std::uint32_t ownerAbove) {
  constexpr std::uint32_t kWritableByOthers = 0022;
  constexpr std::uint32_t kSticky = 01000;
  if (!trustsOwner(owner, runningUser) && owner != ownerAbove) {
    return platform::HandOffDistrust::kFolderOwner;
  }
  if ((mode & kWritableByOthers) != 0 && (mode & kSticky) == 0) {
    return platform::HandOffDistrust::kFolderWritable;
  }
  return std::nullopt;
}

std::string handOffLinkBelowVolume(std::string_view className) {
  return std::string(kPrivateFolderName) + "/" + std::string(kTemporaryFolderName) + "/" +
         std::string(className);
}

std::string handOffLinkPath(std::string_view volumePrefix, std::string_view className) {
  return std::string(volumePrefix) + "/" + handOffLinkBelowVolume(className);
}

platform::HandOffPlace handOffPlace(std::string_view volumePrefix, std::string_view className) {
  return {volumeFolderPath(volumePrefix),
          {std::string(kPrivateFolderName), std::string(kTemporaryFolderName)},
          std::string(className),
          handOffLinkPath(volumePrefix, className)};
}

}  // namespace finder
