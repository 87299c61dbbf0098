// Whether two paths the pane compares name one folder: the installation folders of the duplicate
// test and the volumes of the keep test.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace finder {

// Paths name one folder when their texts are equal ignoring case; but where the two texts differ,
// only when both lead to one folder (device and inode) or neither leads to any. So on a file
// system that tells letter case apart a folder that differs from another in case alone is another
// folder, while where case is ignored the text rule holds as it is. Two paths that lead to no
// folder now are judged by their text alone.
bool namesOneFolder(std::string_view a, std::string_view b, platform::FileSystem& fileSystem);

}  // namespace finder
