// The file-system calls that leaving the pane makes. They work from open folders, so that no path
// below the target volume's folder is ever resolved again, or through a symbolic link, between a
// check and its use.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What makes a folder the one it is, whatever path leads to it now.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// The folders an installation chose by path, each as it was identified when chosen.
class ChosenFolders {
 public:
  virtual ~ChosenFolders() = default;
  // Whether any folder was chosen: where one was, a path at which none was chosen opens nothing.
  virtual bool choseFolders() const = 0;
  // The folder chosen at path, spelt in any letter case, as the pane keeps a volume whose path
  // changed in case only; none when no folder was chosen there.
  virtual std::optional<FolderIdentity> chosenFolderAt(const std::string& path) const = 0;
};

// Why replaceWithLink changed nothing: the new link could not be made, or it was made but could
// not take the place of the entry at its name.
enum class LinkFault { kLinkNotMade, kEntryNotReplaced };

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

  // The folder at path, an absolute path, reached one component at a time without following any
  // symbolic link; where the installation chose folders, only the one chosen at path, and only
  // while path still leads to it. None when no such folder opens there.
  virtual std::unique_ptr<OpenFolder> openFolder(const std::string& path) = 0;

  // What the folder at path is now, links on the way followed as the system follows them; none
  // when no folder is there or it cannot be looked at. Two paths the text rule takes for one
  // are told apart by it where the file system tells letter case apart.
  virtual std::optional<FolderIdentity> folderIdentity(const std::string& path) = 0;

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
  // holds the old entry or the new link, never neither. A folder at name is not replaced. Links
  // of the running user's left under such temporary names by a hand-off that was cut short are
  // removed first. None once the link is in place; else why not, with nothing changed.
  virtual std::optional<LinkFault> replaceWithLink(OpenFolder& folder, const std::string& target,
                                                   const std::string& name) = 0;

  // The user id the calls act as.
  virtual std::uint32_t runningUser() const = 0;
};

}  // namespace platform
