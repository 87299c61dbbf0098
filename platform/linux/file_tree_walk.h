// The walk behind the metadata search: several threads share one queue of folders and report the
// folders that may be bundles, reading each folder's entries once and no file at all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the walk goes:
// - Symbolic links are never followed: entries that are links are passed over, a root that is a
//   link is not entered, and folders below a root are opened relative to it with openat2's
//   RESOLVE_NO_SYMLINKS, so that a folder swapped for a link during the walk is not entered either
//   (where the kernel lacks openat2, O_NOFOLLOW guards the last component).
// - Pseudo file systems are not entered. Each folder's file system type is read with fstatfs after
//   opening it, and proc, sysfs, devpts, cgroup, debugfs, tracefs, securityfs, pstore, bpf,
//   configfs, efivarfs, binfmt_misc, mqueue, hugetlbfs, autofs and their kind are left alone,
//   wherever they are mounted. devtmpfs and the tmpfs of /run report the magic of every tmpfs, so
//   /dev and /run, like /proc and /sys, are also passed over by name.
// - Folders that cannot be opened or read are passed over silently.
// - Application bundles (folders whose name ends in ".app") are reported but never entered.
// - Other folders are reported when their entries show an Info.plist file, or when they hold a
//   "Contents" folder whose entries show one: a Contents folder stands for the folder holding it.
// Memory: the queue of folders still to read and nothing else; taking the newest folder first keeps
// the queue to the siblings along the paths being read.
class FileTreeWalk {
 public:
  using Visit = std::function<void(const std::string& folder)>;

  // roots: absolute folder paths (see absoluteFolderPath). candidate is called with each folder
  // that may be a bundle, entered (when given) with each folder whose entries are read; both are
  // called on the walking threads, at the same time from several of them.
  FileTreeWalk(const std::vector<std::string>& roots, Visit candidate, Visit entered = {});
  ~FileTreeWalk();
  FileTreeWalk(const FileTreeWalk&) = delete;
  FileTreeWalk& operator=(const FileTreeWalk&) = delete;

  // Called by each walking thread; returns when the walk is complete or cancelled.
  void work();
  // Makes every work() return soon; folders not yet read are never read.
  void cancel();
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  struct Folder {
    std::string path;
    std::uint32_t root = 0;
    bool isRoot = false;
    bool parentTested = false;  // a Contents folder whose parent has its own Info.plist
  };

  bool take(Folder& folder);
  void give(std::vector<Folder>& children);
  void release();
  void read(const Folder& folder, char* buffer, std::vector<Folder>& children,
            std::vector<std::string>& candidates);
  int open(const Folder& folder);

  Visit candidate_;
  Visit entered_;
  std::vector<std::size_t> relativeStart_;  // per root: where its folders' relative paths begin
  std::vector<int> rootFds_;                // per root: kept open once read, -1 before or if never
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> noOpenat2_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Folder> pending_;
  unsigned busy_ = 0;
  unsigned idle_ = 0;
};

// path made absolute against the working folder, without empty or "." components and without a
// trailing slash; ".." is kept, since folding it away would be wrong across links. Empty for an
// empty path.
std::string absoluteFolderPath(std::string_view path);

}  // namespace platform
