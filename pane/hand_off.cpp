// Leaving the pane: the chosen installation folder goes to "PPATH" and to the hand-off link.
#include <cstdint>

#include "finder/hand_off_location.h"
#include "pane/in_design_cc2014.h"

bool InDesignCC2014::shouldExitPane(std::int32_t direction) {
  platform::SharedDictionary& shared = section().sharedDictionary();
  if (const std::optional<std::string> folder = selectedInstallationFolder()) {
    shared.setValueForKey(*folder, "PPATH");
  }
  if (direction != 0) return true;
  if (uiCSInstallations->numberOfItems() <= 0) {
    showPaneAlert("Error", "ErrorNoAppSelected");
    return false;
  }

  const std::string volume = mVolume.value_or("");
  const std::string linkPath = finder::handOffLinkPath(volume, className());
  platform::FileSystem& fileSystem = platform().fileSystem;
  if (fileSystem.unlink(linkPath) != 0) platform().systemLog.log("unlink zaRivudu failed");
  const std::string privateFolder = finder::privateFolderPath(volume);
  // Success also means the folder was there already, so it is hidden on every such exit.
  if (fileSystem.createDirectoryAtPath(privateFolder, true)) {
    setVisibilityForFile(privateFolder, true, false);
  }
  fileSystem.createDirectoryAtPath(finder::temporaryFolderPath(volume), true);

  const std::optional<std::string> target = shared.valueForKey("PPATH");
  if (target && fileSystem.symlink(*target, linkPath) == 0) return true;
  platform().systemLog.log("symlink zaRivudu failed");
  showPaneAlert("Error", "ErrorLinkFailed");
  return false;
}

bool InDesignCC2014::setVisibilityForFile(const std::string& path, bool isDirectory,
                                          bool isVisible) {
  platform::CatalogInfo& catalog = platform().catalogInfo;
  platform::SystemLog& log = platform().systemLog;
  const std::optional<platform::URL> url = catalog.createWithFileSystemPath(path, isDirectory);
  if (!url) {
    log.log("Error creating CFURL for " + path + ".");
    return false;
  }
  const std::optional<platform::FSRef> ref = catalog.getFSRef(*url);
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
