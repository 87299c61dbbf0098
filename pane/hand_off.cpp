// Leaving the pane: the chosen installation folder goes to "PPATH" and to the hand-off link.
#include <cstdint>
#include <memory>

#include "finder/hand_off_location.h"
#include "pane/choice_pane.h"

bool ChoicePane::shouldExitPane(std::int32_t direction) {
  platform::SharedDictionary& shared = section().sharedDictionary();
  if (const std::optional<std::string> folder = selectedInstallationFolder()) {
    shared.setValueForKey(*folder, "PPATH");
    noteUserChoice();
  }
  if (direction != 0) return true;
  if (uiCSInstallations->numberOfItems() <= 0) {
    showPaneAlert("Error", "ErrorNoAppSelected");
    return false;
  }

  const std::string volume = mVolume.value_or("");
  platform::FileSystem& fileSystem = platform().fileSystem;
  const std::unique_ptr<platform::OpenFolder> volumeFolder =
      fileSystem.openFolder(finder::volumeFolderPath(volume));
  // The line says that there is no earlier hand-off to replace: the new link is renamed into
  // place, so wherever anything fails the old one stays.
  const bool earlierEntry =
      volumeFolder &&
      fileSystem.holdsNonFolder(*volumeFolder, finder::handOffLinkBelowVolume(className()));
  if (!earlierEntry) platform().systemLog.log("unlink zaRivudu failed");
  if (!volumeFolder) return refuseHandOff();

  // Below the volume's folder nothing is reached through a link, and a folder that is not to be
  // trusted with the link is refused before anything is written.
  const std::unique_ptr<platform::OpenFolder> privateFolder = fileSystem.openFolderIn(
      *volumeFolder, std::string(finder::kPrivateFolderName), finder::kPrivateFolderMode);
  if (!privateFolder) return refuseHandOff();
  // Whoever may rename entries of private could move private/tmp, with the link about to be made
  // in it, off the volume; so private is held to the same rule as the folder of the link.
  const std::uint32_t user = fileSystem.runningUser();
  if (!finder::keepsHandOff(privateFolder->owner(), privateFolder->mode(), user,
                            volumeFolder->owner())) {
    return refuseHandOff();
  }
  // A private folder that was there already is hidden too, on every exit that gets this far.
  setVisibility(finder::privateFolderPath(volume), true, false, privateFolder.get());

  const std::unique_ptr<platform::OpenFolder> temporaryFolder = fileSystem.openFolderIn(
      *privateFolder, std::string(finder::kTemporaryFolderName), finder::kTemporaryFolderMode);
  if (!temporaryFolder || !finder::keepsHandOff(temporaryFolder->owner(), temporaryFolder->mode(),
                                                user, privateFolder->owner())) {
    return refuseHandOff();
  }

  const std::optional<std::string> target = shared.valueForKey("PPATH");
  if (!target) return refuseHandOff();
  const std::optional<platform::LinkFault> fault =
      fileSystem.replaceWithLink(*temporaryFolder, *target, className());
  if (!fault) {
    noteUserChoice();
    return true;
  }
  // The earlier entry could not be taken away: the line an unlink that failed would give.
  if (fault == platform::LinkFault::kEntryNotReplaced && earlierEntry) {
    platform().systemLog.log("unlink zaRivudu failed");
  }
  return refuseHandOff();
}

bool ChoicePane::refuseHandOff() {
  platform().systemLog.log("symlink zaRivudu failed");
  showPaneAlert("Error", "ErrorLinkFailed");
  return false;
}

bool ChoicePane::setVisibilityForFile(const std::string& path, bool isDirectory, bool isVisible) {
  return setVisibility(path, isDirectory, isVisible, nullptr);
}

bool ChoicePane::setVisibility(const std::string& path, bool isDirectory, bool isVisible,
                               const platform::OpenFolder* opened) {
  platform::CatalogInfo& catalog = platform().catalogInfo;
  platform::SystemLog& log = platform().systemLog;
  const std::optional<platform::URL> url = catalog.createWithFileSystemPath(path, isDirectory);
  if (!url) {
    log.log("Error creating CFURL for " + path + ".");
    return false;
  }
  // An opened folder is marked itself, not whatever its path leads to by now.
  const std::optional<platform::FSRef> ref =
      opened ? catalog.getFSRef(*url, *opened) : catalog.getFSRef(*url);
  if (!ref) {
    log.log("Error creating FSRef for " + path + ".");
    return false;
  }
  platform::FSCatalogInfo info;
  const platform::OSErr readError =
      catalog.getCatalogInfo(*ref, platform::kFSCatInfoFinderInfo, info);
  if (readError != 0) {
    log.log("Error getting catalog info for " + path +
            ". The error returned was: " + std::to_string(readError));
    return false;
  }

  // The flags word is bytes 8 and 9, big-endian; only the invisible bit changes, and the word is
  // written back even when that bit already has the wanted value.
  std::uint16_t flags = static_cast<std::uint16_t>(info.finderInfo[8] << 8 | info.finderInfo[9]);
  if (isVisible) {
    flags &= static_cast<std::uint16_t>(~platform::kIsInvisible);
  } else {
    flags |= platform::kIsInvisible;
  }
  info.finderInfo[8] = static_cast<std::uint8_t>(flags >> 8);
  info.finderInfo[9] = static_cast<std::uint8_t>(flags & 0xFF);
  const platform::OSErr writeError =
      catalog.setCatalogInfo(*ref, platform::kFSCatInfoFinderInfo, info);
  if (writeError != 0) {
    log.log("Error setting visibility bit for " + path +
            ". The error returned was: " + std::to_string(writeError));
    return false;
  }
  return true;
}
