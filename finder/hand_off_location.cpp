#include "finder/hand_off_location.h"

#include "platform/text.h"

namespace finder {
namespace {
constexpr std::string_view kPrivateFolder = "private";
constexpr std::string_view kTemporaryFolder = "tmp";
}  // namespace

std::string volumePrefix(const std::optional<std::string>& targetVolumePath) {
  if (!targetVolumePath || platform::characterCount(*targetVolumePath) <= 1) return "";
  return *targetVolumePath;
}

std::string privateFolderPath(std::string_view volumePrefix) {
  return std::string(volumePrefix) + "/" + std::string(kPrivateFolder);
}

std::string temporaryFolderPath(std::string_view volumePrefix) {
  return privateFolderPath(volumePrefix) + "/" + std::string(kTemporaryFolder);
}

std::string handOffLinkPath(std::string_view volumePrefix, std::string_view className) {
  return temporaryFolderPath(volumePrefix) + "/" + std::string(className);
}

platform::HandOffPlace handOffPlace(std::string_view volumePrefix, std::string_view className) {
  return {volumePrefix.empty() ? "/" : std::string(volumePrefix),
          {std::string(kPrivateFolder), std::string(kTemporaryFolder)},
          std::string(className),
          handOffLinkPath(volumePrefix, className)};
}

}  // namespace finder
