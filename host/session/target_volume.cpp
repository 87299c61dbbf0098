/*
 * Resolves a path to a folder with no links left in it, and builds the path of a pane's hand-off
 * link. canonicalFolder checks in turn that the path is usable, that it resolves and that it opens
 * without meeting a link; the first check to fail sets problem.
 */
#include "host/session/target_volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "finder/hand_off_location.h"
#include "host/session/messages.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/posix_file_system.h"

namespace host {

std::optional<ChosenVolume> canonicalFolder(const std::string& path, std::string& problem) {
  // A zero byte would end the path early in a system call, which would then look at a shorter path
  // than the one given.
  if (path.empty() || path.find('\0') != std::string::npos) {
    problem = noTr("there is no such folder");
    return std::nullopt;
  }
  const std::optional<std::string> resolved = platform::canonicalPath(path);
  if (!resolved) {
    // errno must still be the one canonicalPath left, so no other call may come between.
    problem = errno == ENOENT ? noTr("there is no such folder") : std::strerror(errno);
    return std::nullopt;
  }
  // Opened the way the hand-off opens it: a path that meets a link by now names no folder.
  const std::unique_ptr<platform::PosixFolder> folder = platform::openFolderWithoutLinks(*resolved);
  if (!folder) {
    struct stat st {};
    problem = ::lstat(resolved->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
                  ? noTr("that is not a folder")
                  : noTr("there is no such folder");
    return std::nullopt;
  }
  // The identity comes from the folder just opened, not from a second lookup by path.
  return ChosenVolume{*resolved, folder->identity()};
}

std::string handOffLinkPath(const std::optional<std::string>& targetVolumePath,
                            const std::string& className) {
  return finder::handOffLinkPath(finder::volumePrefix(targetVolumePath), className);
}

}  // namespace host
