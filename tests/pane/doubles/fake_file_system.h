// The file-system calls of the hand-off over folders named by path, answering as scripted and
// remembering the links made.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Answers file-system calls from maps and sets that a test fills in, without touching the disk. An
// opened folder is a path with an owner and a mode; calls on it join its path with a name and look
// up the result, so all state is keyed by full path. Both ways of opening a folder end in
// folderAt, which applies the scripted failures, owners and modes. A link made by replaceWithLink
// is what holdsNonFolder finds later.
class FakeFolder : public platform::OpenFolder {
 public:
  FakeFolder(std::string path, std::uint32_t owner, std::uint32_t mode)
      : path(std::move(path)), owner_(owner), mode_(mode) {}
  std::uint32_t owner() const override { return owner_; }
  std::uint32_t mode() const override { return mode_; }

  // The fakes that receive an OpenFolder cast it back and read this to learn which folder it is.
  const std::string path;

 private:
  std::uint32_t owner_;
  std::uint32_t mode_;
};

inline std::string octal(std::uint32_t mode) {
  char text[16];
  // Mode 0700 becomes "700". A 32-bit value needs at most 11 octal digits, so the buffer has room
  // for the terminator.
  std::snprintf(text, sizeof text, "%o", mode);
  return text;
}

class FakeFileSystem : public platform::FileSystem {
 public:
  explicit FakeFileSystem(Journal& journal) : journal_(journal) {}

  std::unique_ptr<platform::OpenFolder> openFolder(const std::string& path) override {
    journal_.record("fs.openFolder(" + path + ")");
    // 0755 is what the folder reports unless folderModes has an entry for the path.
    return folderAt(path, 0755);
  }
  // Scripted: none for a path not in folderIdentities, as for one that leads to no folder.
  std::optional<platform::FolderIdentity> folderIdentity(const std::string& path) override {
    journal_.record("fs.folderIdentity(" + path + ")");
    const auto found = folderIdentities.find(path);
    if (found == folderIdentities.end()) return std::nullopt;
    return found->second;
  }
  std::unique_ptr<platform::OpenFolder> openFolderIn(platform::OpenFolder& parent,
                                                     const std::string& name,
                                                     std::uint32_t mode) override {
    const std::string path = inside(parent, name);
    journal_.record("fs.openFolderIn(" + path + ", " + octal(mode) + ")");
    return folderAt(path, mode);
  }
  bool holdsNonFolder(platform::OpenFolder& folder, std::string_view relativePath) override {
    const std::string path = inside(folder, std::string(relativePath));
    journal_.record("fs.holdsNonFolder(" + path + ")");
    // Only links is consulted, so the answer is true after a successful replaceWithLink or when a
    // test has put an entry there itself.
    return links.contains(path);
  }
  std::optional<platform::LinkFault> replaceWithLink(platform::OpenFolder& folder,
                                                     const std::string& target,
                                                     const std::string& name) override {
    const std::string path = inside(folder, name);
    journal_.record("fs.replaceWithLink(" + target + ", " + path + ")");
    // A scripted fault leaves the map as it was, so an older link at the path survives; a success
    // overwrites it.
    if (!replaceFault) links[path] = target;
    return replaceFault;
  }
  // The same id that folderAt gives a folder by default, so owner and user agree unless
  // folderOwners says otherwise.
  std::uint32_t runningUser() const override { return 0; }

  std::optional<platform::LinkFault> replaceFault;
  std::set<std::string> failingFolders;               // cannot be opened or made
  std::map<std::string, std::uint32_t> folderModes;   // mode of a folder, instead of the asked one
  std::map<std::string, std::uint32_t> folderOwners;  // owner of a folder, instead of root
  std::map<std::string, std::string> links;           // link path -> target
  std::map<std::string, platform::FolderIdentity> folderIdentities;  // the folder a path leads to

 private:
  static std::string inside(platform::OpenFolder& folder, const std::string& name) {
    const std::string& parent = dynamic_cast<FakeFolder&>(folder).path;
    // The root is a special case: "/" and "private" give "/private" rather than "//private", while
    // "/Volumes/Data" and "private" give "/Volumes/Data/private".
    return (parent == "/" ? "" : parent) + "/" + name;
  }
  std::unique_ptr<platform::OpenFolder> folderAt(const std::string& path, std::uint32_t mode) {
    // Failure wins over a scripted owner or mode. Those two are looked up separately below, so a
    // test can change one and keep the default of the other.
    if (failingFolders.contains(path)) return nullptr;
    const auto givenMode = folderModes.find(path);
    const auto givenOwner = folderOwners.find(path);
    return std::make_unique<FakeFolder>(path,
                                        givenOwner == folderOwners.end() ? 0 : givenOwner->second,
                                        givenMode == folderModes.end() ? mode : givenMode->second);
  }

  Journal& journal_;
};

}  // namespace pane_doubles
