// The file-system calls of leaving the pane, on Linux, from open folder descriptors.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/linux/descriptor.h"

namespace platform {

// An open folder descriptor, closed with the object. It is opened for searching only (O_PATH),
// so that a folder the running user may enter and write but not list works as well.
class PosixFolder : public OpenFolder {
 public:
  // Takes over folder, open; its owner, mode and identity are read now.
  explicit PosixFolder(Descriptor folder);

  int descriptor() const { return folder_.get(); }
  std::uint32_t owner() const override { return owner_; }
  std::uint32_t mode() const override { return mode_; }
  const FolderIdentity& identity() const { return identity_; }
  // Reads owner and mode again, after a change made through the descriptor.
  void reread();
  // A new descriptor on this same folder, open for reading, for the calls a search-only one does
  // not allow (listing, attributes, modes); invalid, with errno set, when the folder may not be
  // read.
  Descriptor openForReading() const;

 private:
  Descriptor folder_;
  std::uint32_t owner_ = 0;
  std::uint32_t mode_ = 0;
  FolderIdentity identity_;
};

// Names and paths holding a NUL byte name nothing: the calls fail rather than act on the part
// before it. Only PosixFolder objects are accepted as folders.
class PosixFileSystem : public FileSystem {
 public:
  // chosen, when given, names the folders the installation chose, and must outlive this object.
  // The calls act for user, by default the effective one.
  explicit PosixFileSystem(const ChosenFolders* chosen = nullptr, uid_t user = ::geteuid())
      : chosen_(chosen), user_(user) {}

  std::unique_ptr<OpenFolder> openFolder(const std::string& path) override;
  std::optional<FolderIdentity> folderIdentity(const std::string& path) override;
  // A folder made here is made 0700 and then given its mode on the open descriptor, so it is never
  // open to others before its mode is right. A folder that turns out not to be the running user's
  // (someone put another there between the two calls) is opened as it is, its mode untouched.
  std::unique_ptr<OpenFolder> openFolderIn(OpenFolder& parent, const std::string& name,
                                           std::uint32_t mode) override;
  bool holdsNonFolder(OpenFolder& folder, std::string_view relativePath) override;
  // The temporary name is hidden and random; a name someone else took is passed over. Left-over
  // temporary links, the user's only, are looked for only where the folder may be listed.
  std::optional<LinkFault> replaceWithLink(OpenFolder& folder, const std::string& target,
                                           const std::string& name) override;
  std::uint32_t runningUser() const override;

  // Whether name is one of the temporary names replaceWithLink gives a link called linkName.
  static bool isTemporaryName(std::string_view name, std::string_view linkName);

 private:
  const ChosenFolders* chosen_;
  uid_t user_;
};

// The folder at path, opened as openFolder opens it, for a host that identifies the folder a user
// chose; none when no folder opens there that way.
std::unique_ptr<PosixFolder> openFolderWithoutLinks(const std::string& path);

}  // namespace platform
