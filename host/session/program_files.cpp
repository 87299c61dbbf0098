/*
 * Locates companion files from the running executable's path, looking in its own folder first and
 * then in one reached from it by a relative path. The fallback name from programPath counts as no
 * location, which leaves the folder list empty.
 */
#include "host/session/program_files.h"

#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/linux/absolute_path.h"
#include "platform/path.h"

namespace host {

std::string programPath() {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "installpane";
}

std::vector<std::string> programFileFolders(const std::string& installedIn) {
  const std::string self = programPath();
  if (self == "installpane") return {};
  const std::string folder = platform::parentPath(self);
  // Relative, so that a prefix moved elsewhere (or installed under DESTDIR) still works.
  std::string installed = platform::childPath(folder, INSTALLPANE_MODULES_FROM_PROGRAM);
  if (!installedIn.empty()) installed = platform::childPath(installed, installedIn);
  return {folder, platform::absolutePath(installed).value_or(installed)};
}

std::string programFile(const std::string& name, const std::string& installedIn) {
  const std::vector<std::string> folders = programFileFolders(installedIn);
  if (folders.empty()) return name;
  const std::string beside = platform::childPath(folders[0], name);
  std::error_code error;
  // An error while looking counts as absent. The installed path is then returned unchecked, so the
  // caller must be ready for a missing file.
  if (std::filesystem::exists(beside, error)) return beside;
  return platform::childPath(folders[1], name);
}

}  // namespace host
