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
#include <cstring>
#include <memory>
#include <utility>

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

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string_view lastComponent(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::string childPath(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (path.size() > 1) path += '/';
  path += name;
  return path;
}

std::string parentPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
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

}  // namespace

FileTreeWalk::FileTreeWalk(const std::vector<std::string>& roots, Visit candidate, Visit entered)
    : candidate_(std::move(candidate)), entered_(std::move(entered)) {
  for (const auto& given : roots) {
    std::string root = absoluteFolderPath(given);
    if (root.empty()) continue;
    const auto index = static_cast<std::uint32_t>(rootFds_.size());
    relativeStart_.push_back(root.size() == 1 ? 1 : root.size() + 1);
    rootFds_.push_back(-1);
    pending_.push_back(Folder{std::move(root), index, true, false});
  }
  // The first root is read first.
  std::reverse(pending_.begin(), pending_.end());
}

FileTreeWalk::~FileTreeWalk() {
  for (const int fd : rootFds_) {
    if (fd >= 0) close(fd);
  }
}

void FileTreeWalk::work() {
  const auto buffer = std::make_unique<char[]>(kEntryBufferSize);
  std::vector<Folder> children;
  std::vector<std::string> candidates;
  Folder folder;
  while (take(folder)) {
    children.clear();
    candidates.clear();
    if (folder.isRoot && endsWith(lastComponent(folder.path), ".app")) {
      candidates.push_back(folder.path);
    } else {
      read(folder, buffer.get(), children, candidates);
    }
    // Others may read the children while this thread looks at the candidates.
    if (!children.empty()) give(children);
    for (const auto& path : candidates) {
      if (cancelled()) break;
      candidate_(path);
    }
    release();
  }
}

void FileTreeWalk::cancel() {
  cancelled_ = true;
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

bool FileTreeWalk::take(Folder& folder) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (cancelled()) return false;
    if (!pending_.empty()) {
      folder = std::move(pending_.back());
      pending_.pop_back();
      ++busy_;
      return true;
    }
    if (busy_ == 0) return false;
    ++idle_;
    changed_.wait(lock);
    --idle_;
  }
}

void FileTreeWalk::give(std::vector<Folder>& children) {
  std::lock_guard lock(mutex_);
  const std::size_t wake = std::min<std::size_t>(children.size(), idle_);
  for (auto& child : children) pending_.push_back(std::move(child));
  for (std::size_t i = 0; i < wake; ++i) changed_.notify_one();
}

void FileTreeWalk::release() {
  std::lock_guard lock(mutex_);
  --busy_;
  if (busy_ == 0 && pending_.empty()) changed_.notify_all();
}

int FileTreeWalk::open(const Folder& folder) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  if (folder.isRoot) return ::open(folder.path.c_str(), kFlags);
  const int rootFd = rootFds_[folder.root];
  const char* relative = folder.path.c_str() + relativeStart_[folder.root];
  if (!noOpenat2_.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = kFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = syscall(SYS_openat2, rootFd, relative, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != E2BIG)) {
      return static_cast<int>(fd);
    }
    // Kernels before 5.6, and sandboxes that refuse the call.
    noOpenat2_ = true;
  }
  return openat(rootFd, relative, kFlags);
}

void FileTreeWalk::read(const Folder& folder, char* buffer, std::vector<Folder>& children,
                        std::vector<std::string>& candidates) {
  if (isPseudoByName(folder.path)) return;
  const int fd = open(folder);
  if (fd < 0) return;
  struct statfs fileSystem;
  if (fstatfs(fd, &fileSystem) == 0 && isPseudoFileSystem(fileSystem.f_type)) {
    close(fd);
    return;
  }
  if (entered_) entered_(folder.path);

  bool hasInfoPlist = false;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t contents = kNone;  // index of the Contents child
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
        if (std::strcmp(name, "Info.plist") == 0) hasInfoPlist = true;
        continue;
      }
      if (type != DT_DIR) continue;
      std::string child = childPath(folder.path, name);
      if (endsWith(name, ".app")) {
        candidates.push_back(std::move(child));
        continue;
      }
      if (std::strcmp(name, "Contents") == 0) contents = children.size();
      children.push_back(Folder{std::move(child), folder.root, false, false});
    }
  }
  if (folder.isRoot) {
    rootFds_[folder.root] = fd;  // published to the children's readers by give()
  } else {
    close(fd);
  }

  if (!hasInfoPlist) return;
  if (!folder.isRoot && lastComponent(folder.path) == "Contents") {
    if (!folder.parentTested) candidates.push_back(parentPath(folder.path));
    return;
  }
  candidates.push_back(folder.path);
  if (contents != kNone) children[contents].parentTested = true;
}

std::string absoluteFolderPath(std::string_view path) {
  if (path.empty()) return {};
  std::string joined;
  if (path.front() != '/') {
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    if (!cwd) return {};
    joined = cwd.get();
    joined += '/';
  }
  joined += path;

  std::string clean;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string_view component(joined.data() + start, end - start);
    if (!component.empty() && component != ".") {
      clean += '/';
      clean += component;
    }
    start = end + 1;
  }
  return clean.empty() ? std::string("/") : clean;
}

}  // namespace platform
