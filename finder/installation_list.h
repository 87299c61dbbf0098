// The installation list as the pane keeps it: display names and installation folders in step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace finder {

// Entry i of names is the name of the installation in folders[i].
struct InstallationList {
  std::vector<std::string> names;
  std::vector<std::string> folders;
};

// Whether folders holds folder, ignoring case where the file system does (namesOneFolder): one
// installation is listed once, however the path that led to it was spelt, and a folder that differs
// from a listed one in case alone is listed too where the file system makes it another folder.
bool listsFolder(const std::vector<std::string>& folders, std::string_view folder,
                 platform::FileSystem& fileSystem);

// The entries to append behind listed for the folders of found: those listed does not hold yet, in
// found's order, each named over listed's names and the names appended before it, so that every
// name stays unique and listed keeps its names and positions.
InstallationList unlistedEntries(const InstallationList& listed,
                                 const std::vector<std::string>& found,
                                 platform::FileSystem& fileSystem);

}  // namespace finder
