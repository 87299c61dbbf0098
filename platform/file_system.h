// The file-system calls that leaving the pane makes. They work from open folders, so that no path
// below the target volume's folder is ever resolved again, or through a symbolic link, between a
// check and its use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A folder the file system has opened: it stays the same folder whatever later happens at its path.
class OpenFolder {
 public:
  virtual ~OpenFolder() = default;
  // Its owner's user id, and its mode bits (permissions with the set-id and sticky bits), as they
  // were when it was opened.
  virtual std::uint32_t owner() const = 0;
  virtual std::uint32_t mode() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The folder at path, which may itself be reached through links; none when no folder opens there.
  virtual std::unique_ptr<OpenFolder> openFolder(const std::string& path) = 0;

  // The folder called name directly inside parent, never reached through a symbolic link. When
  // nothing is there it is made, with exactly mode whatever the process's umask. None when a link
  // or anything but a folder stands there, or it cannot be made or opened.
  virtual std::unique_ptr<OpenFolder> openFolderIn(OpenFolder& parent, const std::string& name,
                                                   std::uint32_t mode) = 0;

  // Whether something other than a folder stands at relativePath below folder, reached through
  // real folders only.
  virtual bool holdsNonFolder(OpenFolder& folder, std::string_view relativePath) = 0;

  // Puts a symbolic link to target, which need not exist, at name inside folder in one step: the
  // link is made under a temporary name beside it and renamed over whatever is at name, so name
  // holds the old entry or the new link, never neither. A folder at name is not replaced. 0, or -1
  // with nothing changed.
  virtual int replaceWithLink(OpenFolder& folder, const std::string& target,
                              const std::string& name) = 0;

  // The user id the calls act as.
  virtual std::uint32_t runningUser() const = 0;
};

}  // namespace platform
