// The walk behind the metadata search: several threads share one queue of folders and report the
// folders that may be bundles, reading each folder's entries once and no file at all.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/linux/descriptor.h"

namespace platform {

// Where the walk goes:
// - Roots are made canonical (links in their folders resolved, "." and ".." folded); a root that
//   is itself a link, or that cannot be resolved, is dropped, and so is a root inside another root
//   or the same folder as an earlier one.
// - Symbolic links are never followed: entries that are links are passed over, and folders are
//   opened with openat2's RESOLVE_NO_SYMLINKS, so that a folder swapped for a link during the walk
//   is not entered either (where the kernel lacks openat2, O_NOFOLLOW guards the last component).
// - Each folder (device and inode) is read once, however many mounts or roots show it. Duplicates
//   can only begin where the walk meets a start (a root, or a folder across a mount) again, so
//   only starts are remembered, never the folders below them: a folder across a mount, or one that
//   is the same folder as a root or as a mount's root, is put off until the folders in hand are
//   read; then of each folder put off, the smallest path not yet read is read. So a bundle shown
//   by several mounts is found once, under the same path on every run.
// - Pseudo file systems are not entered. The file system type of each start is read with fstatfs
//   (the folders below it are on its mount), and proc, sysfs, devpts, cgroup, debugfs, tracefs,
//   securityfs, pstore, bpf, configfs, efivarfs, binfmt_misc, mqueue, hugetlbfs, autofs and their
//   kind are left alone, wherever they are mounted. devtmpfs and the tmpfs of /run report the magic
//   of every tmpfs, so /dev and /run, like /proc and /sys, are also passed over by name.
// - Folders that cannot be opened or read are passed over silently.
// - Application bundles (folders whose name ends in ".app") are reported but never entered.
// - Other folders are reported when their entries show an Info.plist file, or when they hold a
//   "Contents" folder whose entries show one: a Contents folder stands for the folder holding it.
// Memory: the names of the folders and bundles still to read, packed one batch per folder read, the
// starts and nothing else; taking the newest batch first keeps the queue to the siblings along the
// paths being read. A start's folder stays open only while folders below it are still to be read.
class FileTreeWalk {
 public:
  using Visit = std::function<void(const std::string& folder)>;

  // roots: folder paths. candidate is called with each folder that may be a bundle, entered (when
  // given) with each folder whose entries are read; both are called on the walking threads, at the
  // same time from several of them.
  FileTreeWalk(const std::vector<std::string>& roots, Visit candidate, Visit entered = {});
  ~FileTreeWalk();
  FileTreeWalk(const FileTreeWalk&) = delete;
  FileTreeWalk& operator=(const FileTreeWalk&) = delete;

  // Called by each walking thread; returns when the walk is complete or cancelled.
  void work();
  // Makes every work() return soon; folders not yet read are never read.
  void cancel();
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
  };
  struct IdentityHash {
    std::size_t operator()(const Identity& id) const {
      return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(id.inode) * 0x9e3779b97f4a7c15u ^
                                        static_cast<std::uint64_t>(id.device));
    }
  };

 private:
  // A root, or a folder reached across a mount or met again: its folder is opened by its path, the
  // folders below it relative to it.
  struct Start {
    std::string path;
    std::size_t relativeStart = 0;  // where the relative paths of the folders below it begin
    Identity identity;
    bool known = false;  // identity read yet
    bool isRoot = false;
    bool parentTested = false;
    Descriptor folder;   // while folders below it are read
    unsigned users = 0;  // folders below it still to read or being read, and its own reading
  };
  // The subfolders of one folder still to read, or its application bundles still to report.
  struct Batch {
    std::string parent;
    std::uint32_t start = 0;
    bool bundles = false;
    std::string names;                   // each followed by a NUL
    std::vector<std::uint32_t> offsets;  // where each name begins
    std::uint32_t testedContents =
        kNoChild;  // a Contents child whose parent has its own Info.plist
    static constexpr std::uint32_t kNoChild = UINT32_MAX;
  };
  struct Folder {
    std::string path;
    std::uint32_t start = 0;
    bool isStart = false;
    bool isCandidate = false;  // an application bundle to report, not a folder to read
    bool parentTested = false;
  };
  // A folder put off until the folders in hand are read.
  struct PutOff {
    std::string path;
    Identity identity;
    bool known = false;
    bool parentTested = false;
  };

  bool take(std::vector<Folder>& hand);
  bool beginNextRound();
  void give(std::unique_ptr<Batch> folders, std::unique_ptr<Batch> bundles);
  void putOff(PutOff folder);
  // What a folder's entries say of it.
  struct Listing {
    bool hasInfoPlist = false;
    std::uint32_t contents = Batch::kNoChild;  // its Contents subfolder in the children's batch
  };

  void read(const Folder& folder, char* buffer, std::unique_ptr<Batch>& children,
            std::unique_ptr<Batch>& bundles, std::vector<std::string>& candidates);
  Descriptor openForReading(const Folder& folder);
  Listing list(int fd, const Folder& folder, char* buffer, std::unique_ptr<Batch>& children,
               std::unique_ptr<Batch>& bundles);
  Descriptor open(const Folder& folder, bool& acrossMount);
  std::uint32_t addStart(std::string path, bool isRoot, bool parentTested);

  Visit candidate_;
  Visit entered_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> noOpenat2_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Start> starts_;                 // stable references; grows between rounds only
  std::vector<std::uint32_t> startsToRead_;  // newest last
  std::vector<std::unique_ptr<Batch>> batches_;
  std::vector<PutOff> putOff_;
  // The folders met again when their identity shows: the starts, and the roots of the mounts below
  // the roots. Changed only between rounds, when no folder is being read.
  std::unordered_set<Identity, IdentityHash> watched_;
  std::unordered_set<Identity, IdentityHash> read_;  // the starts read or to be read
  unsigned busy_ = 0;
  unsigned idle_ = 0;
};

// The roots as the walk takes them: each made canonical (the folders above its last component
// resolved), without roots that are links, cannot be resolved, lie inside another root or are the
// same folder as a root before them; sorted bytewise.
std::vector<std::string> canonicalRoots(const std::vector<std::string>& roots);

}  // namespace platform
