#include "finder/same_folder.h"

#include <optional>
#include <string>

#include "platform/text.h"

namespace finder {

bool namesOneFolder(std::string_view a, std::string_view b, platform::FileSystem& fileSystem) {
  if (a == b) return true;
  if (!platform::equalsIgnoringCase(a, b)) return false;
  // Only the rare texts that differ in case alone are looked up, so listing costs no look at the
  // disk for each entry.
  const std::optional<platform::FolderIdentity> first = fileSystem.folderIdentity(std::string(a));
  const std::optional<platform::FolderIdentity> second = fileSystem.folderIdentity(std::string(b));
  // Where case is ignored both spellings lead to the folder or neither does: one that leads to a
  // folder where the other leads to none is another folder, also when someone moved theirs aside
  // just long enough for a copy of root's to pass for it.
  if (!first && !second) return true;
  return first && second && *first == *second;
}

}  // namespace finder
