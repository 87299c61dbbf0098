// Whether two paths the pane compares name one folder: the installation folders of the duplicate
// test and the volumes of the keep test.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace finder {

// Paths name one folder when their texts are equal ignoring case; but where the two texts differ
// and each leads to a folder, only when those are one folder (device and inode). So on a file
// system that tells letter case apart a folder that differs from another in case alone is another
// folder, while where case is ignored the text rule holds as it is. A path that leads to no folder
// now is judged by its text alone.
bool namesOneFolder(std::string_view a, std::string_view b, platform::FileSystem& fileSystem);

}  // namespace finder
