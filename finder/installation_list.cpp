/*
 * Finds which discovered folders are new to the pane's list and names them, leaving the merge to
 * the caller.
 */
#include "finder/installation_list.h"

#include "finder/display_name.h"
#include "finder/same_folder.h"

namespace finder {

bool listsFolder(const std::vector<std::string>& folders, std::string_view folder,
                 platform::FileSystem& fileSystem) {
  for (const std::string& listed : folders) {
    if (namesOneFolder(listed, folder, fileSystem)) return true;
  }
  return false;
}

InstallationList unlistedEntries(const InstallationList& listed,
                                 const std::vector<std::string>& found,
                                 platform::FileSystem& fileSystem) {
  DisplayNameFold names(listed.names);
  InstallationList added;
  for (const std::string& folder : found) {
    // Tested before a name is drawn, so a skipped folder uses none up. The test looks at listed
    // alone, so found itself should not repeat a folder.
    if (listsFolder(listed.folders, folder, fileSystem)) continue;
    added.names.push_back(names.appendNext());
    added.folders.push_back(folder);
  }
  return added;
}

}  // namespace finder
