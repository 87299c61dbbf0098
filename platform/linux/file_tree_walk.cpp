#include "platform/linux/file_tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/bundle_reader.h"
#include "platform/linux/absolute_path.h"
#include "platform/path.h"

namespace platform {
namespace {

constexpr std::size_t kEntryBufferSize = 32 * 1024;

// File systems that hold no installed software and whose trees are large, endless or have side
// effects when read. Magic numbers not in <linux/magic.h> come from the kernel sources.
constexpr std::array<std::int64_t, 25> kPseudoFileSystems = {
    PROC_SUPER_MAGIC,     SYSFS_MAGIC,          DEVPTS_SUPER_MAGIC,   CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,  DEBUGFS_MAGIC,        TRACEFS_MAGIC,        SECURITYFS_MAGIC,
    SELINUX_MAGIC,        SMACK_MAGIC,          PSTOREFS_MAGIC,       BPF_FS_MAGIC,
    EFIVARFS_MAGIC,       BINFMTFS_MAGIC,       HUGETLBFS_MAGIC,
    AUTOFS_SUPER_MAGIC,  // entering it mounts what it stands for
    NSFS_MAGIC,           BINDERFS_SUPER_MAGIC, RDTGROUP_SUPER_MAGIC, USBDEVICE_SUPER_MAGIC,
    OPENPROM_SUPER_MAGIC,
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x67596969,  // rpc_pipefs
};

bool isPseudoFileSystem(std::int64_t type) {
  return std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(), type) !=
         kPseudoFileSystems.end();
}

// Mount points of pseudo file systems that cannot be told from an ordinary tmpfs by type.
bool isPseudoByName(const std::string& path) {
  return path == "/proc" || path == "/sys" || path == "/dev" || path == "/run";
}

// The entry's type without following it; DT_UNKNOWN when it cannot be told.
unsigned char entryType(int folderFd, const char* name, unsigned char reported) {
  if (reported != DT_UNKNOWN) return reported;
  struct stat status;
  if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  if (S_ISDIR(status.st_mode)) return DT_DIR;
  if (S_ISREG(status.st_mode)) return DT_REG;
  return DT_UNKNOWN;
}

// Whether path is one of folders or lies inside one of them.
bool isInsideAny(const std::string& path, const std::unordered_set<std::string>& folders) {
  if (folders.contains("/")) return true;
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    if (folders.contains(path.substr(0, slash))) return true;
    if (slash == std::string::npos) return false;
  }
}

// The folder at path, without following a link at its end or mounting what an automount point
// stands for; false for anything else.
bool folderIdentity(const std::string& path, FileTreeWalk::Identity& identity) {
  struct stat status;
  if (fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0 ||
      !S_ISDIR(status.st_mode)) {
    return false;
  }
  identity = {status.st_dev, status.st_ino};
  return true;
}

// The kernel writes space, tab, newline and backslash in mount paths as three octal digits.
std::string unescapedMountPath(std::string_view field) {
  std::string path;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && field.size() - i > 3 &&
        std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  return path;
}

// The mount points of this process's mount namespace; none where /proc is not there to tell.
std::vector<std::string> mountPoints() {
  std::vector<std::string> points;
  const std::unique_ptr<FILE, decltype(&fclose)> table(fopen("/proc/self/mountinfo", "re"),
                                                       &fclose);
  if (!table) return points;
  char* line = nullptr;
  std::size_t capacity = 0;
  while (getline(&line, &capacity, table.get()) > 0) {
    // Fields: mount id, parent id, device, root, mount point, ...
    std::string_view rest(line);
    for (int field = 0; field < 4 && !rest.empty(); ++field) {
      const std::size_t space = rest.find(' ');
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    const std::size_t end = rest.find(' ');
    if (end != std::string_view::npos) points.push_back(unescapedMountPath(rest.substr(0, end)));
  }
  free(line);
  return points;
}

}  // namespace

std::vector<std::string> canonicalRoots(const std::vector<std::string>& roots) {
  std::vector<std::string> resolved;
  for (const auto& given : roots) {
    const std::string path = absolutePath(given).value_or("");
    struct stat status;
    if (path.empty() || lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    if (const std::optional<std::string> real = canonicalPath(path)) resolved.push_back(*real);
  }
  std::sort(resolved.begin(), resolved.end());
  resolved.erase(std::unique(resolved.begin(), resolved.end()), resolved.end());

  // Shorter paths first, so that a root is kept before any root inside it is looked at.
  std::stable_sort(resolved.begin(), resolved.end(),
                   [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  std::unordered_set<std::string> keptPaths;
  std::unordered_set<FileTreeWalk::Identity, FileTreeWalk::IdentityHash> keptFolders;
  std::vector<std::string> kept;
  for (auto& path : resolved) {
    FileTreeWalk::Identity identity;
    if (isInsideAny(path, keptPaths) || !folderIdentity(path, identity) ||
        !keptFolders.insert(identity).second) {
      continue;
    }
    keptPaths.insert(path);
    kept.push_back(std::move(path));
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

FileTreeWalk::FileTreeWalk(const std::vector<std::string>& roots, Visit candidate, Visit entered)
    : candidate_(std::move(candidate)), entered_(std::move(entered)) {
  const std::vector<std::string> kept = canonicalRoots(roots);
  for (const auto& root : kept) {
    Identity identity;
    if (!folderIdentity(root, identity)) continue;
    Start& start = starts_[addStart(root, true, false)];
    start.identity = identity;
    start.known = true;
    read_.insert(identity);
    watched_.insert(identity);
  }
  // The first root is read first.
  std::reverse(startsToRead_.begin(), startsToRead_.end());

  // A folder that is the root of a mount below a root is shown by that mount too.
  const std::unordered_set<std::string> rootPaths(kept.begin(), kept.end());
  for (const auto& point : mountPoints()) {
    Identity identity;
    if (isInsideAny(point, rootPaths) && folderIdentity(point, identity)) {
      watched_.insert(identity);
    }
  }
}

FileTreeWalk::~FileTreeWalk() = default;

std::uint32_t FileTreeWalk::addStart(std::string path, bool isRoot, bool parentTested) {
  const auto index = static_cast<std::uint32_t>(starts_.size());
  Start& start = starts_.emplace_back();
  start.relativeStart = path.size() == 1 ? 1 : path.size() + 1;
  start.path = std::move(path);
  start.isRoot = isRoot;
  start.parentTested = parentTested;
  start.users = 1;  // its own reading
  startsToRead_.push_back(index);
  return index;
}

void FileTreeWalk::work() {
  const auto buffer = std::make_unique<char[]>(kEntryBufferSize);
  std::unique_ptr<Batch> children;
  std::unique_ptr<Batch> bundles;
  std::vector<std::string> candidates;
  std::vector<Folder> hand;
  while (take(hand)) {
    for (const Folder& folder : hand) {
      if (cancelled()) break;
      candidates.clear();
      const Start& start = starts_[folder.start];
      if (folder.isCandidate ||
          (folder.isStart && start.isRoot && isApplicationBundleName(lastComponent(folder.path)))) {
        candidates.push_back(folder.path);
      } else {
        read(folder, buffer.get(), children, bundles, candidates);
      }
      // The bundles found go to the queue too: read one by one by the thread that found them, a
      // folder of hundreds would keep the disk waiting on a single thread's reads.
      if (children || bundles) give(std::move(children), std::move(bundles));
      for (const auto& path : candidates) {
        if (cancelled()) break;
        candidate_(path);
      }
    }
  }
}

void FileTreeWalk::cancel() {
  cancelled_ = true;
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

// Lets go of the folders in hand and takes the next ones, under one lock: with many walkers the
// lock's hand-overs cost more CPU than the folders, so where a batch holds plenty, a walker takes
// several of its names at once.
bool FileTreeWalk::take(std::vector<Folder>& hand) {
  std::unique_lock lock(mutex_);
  for (const Folder& folder : hand) {
    Start& start = starts_[folder.start];
    if (!folder.isCandidate && --start.users == 0) start.folder = Descriptor();
  }
  busy_ -= static_cast<unsigned>(hand.size());
  hand.clear();
  for (;;) {
    if (cancelled()) return false;
    if (!batches_.empty()) {
      Batch& batch = *batches_.back();
      const std::size_t count = std::clamp<std::size_t>(batch.offsets.size() / 64, 1, 8);
      for (std::size_t k = 0; k < count; ++k) {
        const auto index = static_cast<std::uint32_t>(batch.offsets.size() - 1);
        Folder& folder = hand.emplace_back();
        folder.path = childPath(batch.parent, batch.names.data() + batch.offsets.back());
        folder.start = batch.start;
        folder.isCandidate = batch.bundles;
        folder.parentTested = index == batch.testedContents;
        batch.offsets.pop_back();
        // Only folders to read need their start's folder open.
        if (!batch.bundles) ++starts_[batch.start].users;
      }
      if (batch.offsets.empty()) {
        if (!batch.bundles) --starts_[batch.start].users;
        batches_.pop_back();
      }
      busy_ += static_cast<unsigned>(count);
      return true;
    }
    if (!startsToRead_.empty()) {
      const std::uint32_t index = startsToRead_.back();
      startsToRead_.pop_back();
      Folder& folder = hand.emplace_back();
      folder.path = starts_[index].path;
      folder.start = index;
      folder.isStart = true;
      folder.parentTested = starts_[index].parentTested;
      ++busy_;
      return true;
    }
    if (busy_ == 0) {
      if (beginNextRound()) continue;
      changed_.notify_all();
      return false;
    }
    ++idle_;
    changed_.wait(lock);
    --idle_;
  }
}

// Called with nothing in hand: of each folder put off, the one with the smallest path becomes a
// start, unless that folder was read already. The choice depends only on the paths, never on
// which thread came first, so the same tree gives the same paths.
bool FileTreeWalk::beginNextRound() {
  if (putOff_.empty()) return false;
  std::vector<PutOff> met;
  met.swap(putOff_);
  for (auto& folder : met) {
    if (!folder.known) folder.known = folderIdentity(folder.path, folder.identity);
  }
  std::erase_if(met, [](const PutOff& folder) { return !folder.known; });
  std::sort(met.begin(), met.end(), [](const PutOff& a, const PutOff& b) {
    if (a.identity.device != b.identity.device) return a.identity.device < b.identity.device;
    if (a.identity.inode != b.identity.inode) return a.identity.inode < b.identity.inode;
    return a.path < b.path;
  });
  for (auto& folder : met) {
    if (!read_.insert(folder.identity).second) continue;
    watched_.insert(folder.identity);
    Start& start = starts_[addStart(std::move(folder.path), false, folder.parentTested)];
    start.identity = folder.identity;
    start.known = true;
  }
  changed_.notify_all();
  return true;
}

// The bundles go on top: they are read first, and give no more work that would keep them waiting.
void FileTreeWalk::give(std::unique_ptr<Batch> folders, std::unique_ptr<Batch> bundles) {
  std::size_t wake = 0;
  {
    std::lock_guard lock(mutex_);
    std::size_t items = 0;
    if (folders) {
      ++starts_[folders->start].users;
      items += folders->offsets.size();
      batches_.push_back(std::move(folders));
    }
    if (bundles) {
      items += bundles->offsets.size();
      batches_.push_back(std::move(bundles));
    }
    wake = std::min<std::size_t>(items, idle_);
  }
  // Woken outside the lock, so that the wakers' system calls do not hold up the other walkers.
  for (std::size_t i = 0; i < wake; ++i) changed_.notify_one();
}

void FileTreeWalk::putOff(PutOff folder) {
  std::lock_guard lock(mutex_);
  putOff_.push_back(std::move(folder));
}

// A start is opened by its path, which holds no link; the folders below it relative to it and on
// its mount. acrossMount tells that the folder is on another mount.
Descriptor FileTreeWalk::open(const Folder& folder, bool& acrossMount) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  acrossMount = false;
  const Start& start = starts_[folder.start];
  const int base = folder.isStart ? AT_FDCWD : start.folder.get();
  const char* path =
      folder.isStart ? folder.path.c_str() : folder.path.c_str() + start.relativeStart;
  if (!noOpenat2_.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = kFlags;
    how.resolve = RESOLVE_NO_SYMLINKS | (folder.isStart ? 0 : RESOLVE_NO_XDEV);
    const long fd = syscall(SYS_openat2, base, path, &how, sizeof how);
    if (fd >= 0) return Descriptor(static_cast<int>(fd));
    if (errno == EXDEV) {
      acrossMount = true;
      return Descriptor();
    }
    if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return Descriptor();
    // Kernels before 5.6, and sandboxes that refuse the call.
    noOpenat2_ = true;
  }
  // O_NOFOLLOW guards the last name only: a link swapped in for an earlier one would be followed,
  // which the walk, reading and never writing, lets through where openat2 is missing.
  return Descriptor(openat(base, path, kFlags));
}

// The folder opened, or none when it is not to be read now: a pseudo file system, a start swapped
// since it was chosen, or a folder across a mount or shown by some start too, which is put off.
Descriptor FileTreeWalk::openForReading(const Folder& folder) {
  const Start& start = starts_[folder.start];
  bool acrossMount = false;
  Descriptor opened = open(folder, acrossMount);
  if (acrossMount) putOff(PutOff{folder.path, {}, false, folder.parentTested});
  if (!opened.valid()) return opened;
  struct stat status;
  if (fstat(opened.get(), &status) != 0) return Descriptor();
  const Identity identity{status.st_dev, status.st_ino};
  if (folder.isStart) {
    struct statfs fileSystem;
    if (!(identity == start.identity) ||
        (fstatfs(opened.get(), &fileSystem) == 0 && isPseudoFileSystem(fileSystem.f_type))) {
      return Descriptor();
    }
  } else if (status.st_dev != start.identity.device || watched_.contains(identity)) {
    // Across a mount without openat2 to tell, or a folder some start or mount shows too.
    opened = Descriptor();
    putOff(PutOff{folder.path, identity, true, folder.parentTested});
  }
  return opened;
}

// Reads the entries of the folder open at fd into children and bundles, and tells what it holds
// that makes it or its parent a candidate.
FileTreeWalk::Listing FileTreeWalk::list(int fd, const Folder& folder, char* buffer,
                                         std::unique_ptr<Batch>& children,
                                         std::unique_ptr<Batch>& bundles) {
  Listing listing;
  for (;;) {
    if (cancelled()) break;
    const ssize_t length = getdents64(fd, buffer, kEntryBufferSize);
    if (length <= 0) break;  // the end, or an unreadable folder: what was read stands
    for (ssize_t offset = 0; offset < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      offset += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      const unsigned char type = entryType(fd, name, entry->d_type);
      if (type == DT_REG) {
        if (std::strcmp(name, "Info.plist") == 0) listing.hasInfoPlist = true;
        continue;
      }
      if (type != DT_DIR) continue;
      const bool bundle = isApplicationBundleName(name);
      std::unique_ptr<Batch>& batch = bundle ? bundles : children;
      if (!batch) {
        batch = std::make_unique<Batch>();
        batch->parent = folder.path;
        batch->start = folder.start;
        batch->bundles = bundle;
      }
      if (!bundle && std::strcmp(name, "Contents") == 0) {
        listing.contents = static_cast<std::uint32_t>(batch->offsets.size());
      }
      batch->offsets.push_back(static_cast<std::uint32_t>(batch->names.size()));
      batch->names.append(name, std::strlen(name) + 1);
    }
  }
  return listing;
}

void FileTreeWalk::read(const Folder& folder, char* buffer, std::unique_ptr<Batch>& children,
                        std::unique_ptr<Batch>& bundles, std::vector<std::string>& candidates) {
  if (isPseudoByName(folder.path)) return;
  Descriptor opened = openForReading(folder);
  if (!opened.valid()) return;
  if (entered_) entered_(folder.path);

  const Listing listing = list(opened.get(), folder, buffer, children, bundles);
  Start& start = starts_[folder.start];
  if (folder.isStart && children) {
    start.folder = std::move(opened);  // published to the children's readers by give()
  } else {
    opened = Descriptor();
  }

  if (!listing.hasInfoPlist) return;
  if (!(folder.isStart && start.isRoot) && lastComponent(folder.path) == "Contents") {
    if (!folder.parentTested) candidates.push_back(parentPath(folder.path));
    return;
  }
  candidates.push_back(folder.path);
  if (listing.contents != Batch::kNoChild) children->testedContents = listing.contents;
}

}  // namespace platform
