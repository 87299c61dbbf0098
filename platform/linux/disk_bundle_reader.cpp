#include "platform/linux/disk_bundle_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/linux/absolute_path.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/folder_listing.h"
#include "platform/linux/info_dictionary.h"
#include "platform/linux/untrusted_file.h"
#include "platform/path.h"

namespace platform {
namespace {

FileStamp statStamp(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? stampOf(info) : FileStamp{};
}

FileStamp lstatStamp(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? stampOf(info) : FileStamp{};
}

// The buffers the reads of this thread share, one for each of the two files. Allocating one per
// file cost more than the reading: each allocation of its size had the allocator sort the small
// blocks that parsing had freed. A buffer that a large file has grown is let go again.
struct FileBuffers {
  std::string infoPlist;
  std::string pkgInfo;
};

FileBuffers& fileBuffers() {
  thread_local FileBuffers buffers;
  for (std::string* buffer : {&buffers.infoPlist, &buffers.pkgInfo}) {
    if (buffer->capacity() > (std::size_t{64} << 10)) std::string().swap(*buffer);
  }
  return buffers;
}

std::uint32_t fourCharCode(std::string_view text) {
  std::uint32_t code = 0;
  for (std::size_t k = 0; k < 4; ++k) code = (code << 8) | static_cast<unsigned char>(text[k]);
  return code;
}

// Every stat the reader makes of the bundle at bundlePath, whose folder stat described as folder.
// The flat layout counts only when nothing at all is at Contents/Info.plist: a broken one there
// leaves the facts absent rather than letting another file speak for the bundle. A dangling link
// there is something too, so where stat fails, lstat decides.
BundleStamp stampOfBundle(const std::string& bundlePath, const struct stat& folder) {
  BundleStamp stamp;
  stamp.folder = stampOf(folder);
  const std::string infoPath = childPath(bundlePath, "Contents/Info.plist");
  stamp.infoPlist = statStamp(infoPath);
  if (!stamp.infoPlist.found) {
    stamp.infoPlistLink = lstatStamp(infoPath);
    if (!stamp.infoPlistLink.found) {
      stamp.flatInfoPlist = statStamp(childPath(bundlePath, "Info.plist"));
    }
  }
  stamp.pkgInfo = statStamp(childPath(bundlePath, "Contents/PkgInfo"));
  return stamp;
}

// The facts of the directory at bundlePath, an absolute path, which stat described as folder.
// The information dictionary is read once and gives all three of its facts. With memory, a bundle
// whose stamp is as remembered is not read again, and one read while nothing moved is remembered.
BundleFacts factsOfFolder(const std::string& bundlePath, const struct stat& folder,
                          RememberedBundleFacts* memory) {
  const std::timespec started = memory ? memory->now() : std::timespec{};
  const BundleStamp stamp = stampOfBundle(bundlePath, folder);
  if (memory) {
    if (std::optional<BundleFacts> facts = memory->recall(bundlePath, stamp)) return *facts;
  }
  FileBuffers& buffers = fileBuffers();
  bool steady = true;
  std::optional<Unread> unread = Unread::kNothingThere;
  if (stamp.infoPlist.found) {
    unread = readUntrustedFile(childPath(bundlePath, "Contents/Info.plist"), stamp.infoPlist,
                               kMaxInfoPlistBytes, buffers.infoPlist, steady);
  } else if (!stamp.infoPlistLink.found) {
    unread = readUntrustedFile(childPath(bundlePath, "Info.plist"), stamp.flatInfoPlist,
                               kMaxInfoPlistBytes, buffers.infoPlist, steady);
  }
  // PkgInfo is eight bytes; it is held to the cap of the file it stands beside.
  const bool hasPkgInfo =
      !readUntrustedFile(childPath(bundlePath, "Contents/PkgInfo"), stamp.pkgInfo,
                         kMaxInfoPlistBytes, buffers.pkgInfo, steady);
  BundleFacts facts = factsFromContents(
      bundlePath, unread ? std::nullopt : std::optional<std::string_view>(buffers.infoPlist),
      hasPkgInfo ? std::optional<std::string_view>(buffers.pkgInfo) : std::nullopt);
  if (memory && steady) memory->remember(stamp, facts, started);
  return facts;
}

bool isDirectory(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct Folder {
  dev_t device;
  ino_t inode;
  bool operator==(const Folder&) const = default;
};

// The folders that path is inside, and the folder itself, as the links along it lead.
std::vector<Folder> foldersAlong(const std::string& path) {
  std::vector<Folder> folders;
  struct stat info {};
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    if (!isDirectory(end == std::string::npos ? path : path.substr(0, end), info)) break;
    folders.push_back({info.st_dev, info.st_ino});
    if (end == std::string::npos) break;
  }
  if (::stat("/", &info) == 0) folders.push_back({info.st_dev, info.st_ino});
  return folders;
}

}  // namespace

BundleFacts factsFromContents(std::string bundlePath, std::optional<std::string_view> infoPlist,
                              std::optional<std::string_view> pkgInfo) {
  BundleFacts facts;
  facts.bundlePath = std::move(bundlePath);
  std::optional<InfoStrings> strings;
  if (infoPlist) strings = parseInfoDictionary(*infoPlist);
  if (strings) {
    facts.identifier = std::move(strings->identifier);
    facts.version = std::move(strings->version);
  }

  // PkgInfo is the type code and then the creator code, eight bytes in all.
  if (pkgInfo && pkgInfo->size() >= 8) {
    facts.packageType = fourCharCode(*pkgInfo);
  } else if (strings && strings->packageType && strings->packageType->size() == 4) {
    facts.packageType = fourCharCode(*strings->packageType);
  }
  return facts;
}

std::optional<BundleFacts> DiskBundleReader::bundleWithPath(const std::string& path) const {
  const std::optional<std::string> bundlePath = absolutePath(path);
  struct stat info {};
  if (!bundlePath || !isDirectory(*bundlePath, info)) return std::nullopt;
  return factsOfFolder(*bundlePath, info, memory_);
}

// The listing holds every subdirectory and every symbolic link to one, the link under its own path,
// unresolved, as a user sees it in the folder. Hidden entries (names that start with a dot) are
// left out: they are not copies a user installed. So is an entry that leads back to the folder or
// to one it is inside, by a link or a mount: a search that followed it would list the same folders
// again under ever longer paths, its cost growing with the depth allowed, not with the tree.
std::vector<BundleFacts> DiskBundleReader::bundlesFromDirectory(const std::string& folder) const {
  const std::optional<std::string> base = absolutePath(folder);
  if (!base) return {};
  const Descriptor opened(::open(base->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) return {};
  std::vector<std::string> names;
  for (const FolderEntry& entry :
       folderEntries(opened.get(), HiddenEntries::kLeftOut).value_or(std::vector<FolderEntry>{})) {
    if (entry.type == DT_DIR || entry.type == DT_LNK || entry.type == DT_UNKNOWN)
      names.push_back(entry.name);
  }

  const std::vector<Folder> inside = foldersAlong(*base);
  std::vector<BundleFacts> listing;
  listing.reserve(names.size());
  for (const std::string& name : names) {
    std::string path = childPath(*base, name);
    struct stat info {};
    if (!isDirectory(path, info)) continue;
    if (std::find(inside.begin(), inside.end(), Folder{info.st_dev, info.st_ino}) != inside.end()) {
      continue;
    }
    listing.push_back(factsOfFolder(path, info, memory_));
  }
  return listing;
}

}  // namespace platform
