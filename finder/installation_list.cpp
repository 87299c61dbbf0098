#include "finder/installation_list.h"

#include "finder/display_name.h"
#include "platform/text.h"

namespace finder {

bool listsFolder(const std::vector<std::string>& folders, std::string_view folder) {
  for (const std::string& listed : folders) {
    if (platform::equalsIgnoringCase(listed, folder)) return true;
  }
  return false;
}

InstallationList unlistedEntries(const InstallationList& listed,
                                 const std::vector<std::string>& found) {
  DisplayNameFold names(listed.names);
  InstallationList added;
  for (const std::string& folder : found) {
    if (listsFolder(listed.folders, folder)) continue;
    added.names.push_back(names.appendNext());
    added.folders.push_back(folder);
  }
  return added;
}

}  // namespace finder
