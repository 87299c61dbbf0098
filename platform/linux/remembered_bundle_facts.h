// The facts of bundles read before, each kept with what stat said of the files they came from, so
// that a bundle whose files are unchanged is not opened and parsed again: the search reads every
// candidate on its threads, and the pane then asks for each result once more on the run loop's.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/bundle_reader.h"

namespace platform {

// What one stat (or lstat) said of a path; found is false wherever it failed, for any reason.
struct FileStamp {
  bool found = false;
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  off_t size = 0;
  std::timespec modified{};
  std::timespec changed{};
};

bool operator==(const FileStamp& a, const FileStamp& b);

// Every stat the reader makes of a bundle before it opens anything, in the order it makes them:
// the bundle's folder, Contents/Info.plist, then (only where stat found nothing there) lstat of
// that path and stat of the flat Info.plist, and Contents/PkgInfo. Equal stamps mean the reader
// would open the same files, and (their status change times being settled) find them unchanged.
struct BundleStamp {
  FileStamp folder;
  FileStamp infoPlist;
  FileStamp infoPlistLink;
  FileStamp flatInfoPlist;
  FileStamp pkgInfo;

  bool operator==(const BundleStamp&) const = default;
};

class RememberedBundleFacts {
 public:
  using Clock = std::function<std::timespec()>;

  // Past this much, what is remembered is forgotten at once and remembering starts over.
  static constexpr std::size_t kBudgetBytes = std::size_t{8} << 20;

  // Keeps facts only of files whose status last changed at least this long before they were read.
  // Any later change sets a later change time; a change within the same tick of a file system's
  // clock (two seconds on FAT) could leave it as it was.
  static constexpr std::time_t kSettledSeconds = 3;

  // now gives the wall-clock time that file systems stamp changes with.
  explicit RememberedBundleFacts(Clock now = realTime);

  // What the reader passes to remember: taken before it stats anything.
  std::timespec now() const { return now_(); }

  // The facts of the bundle at bundlePath, remembered with this same stamp, or none.
  std::optional<BundleFacts> recall(const std::string& bundlePath, const BundleStamp& stamp) const;

  // Keeps facts (of the bundle at facts.bundlePath) under stamp, which was taken after started and
  // which the files that were read still matched once open. Files changed too shortly before
  // started are not kept, nor anything that was kept for that bundle before.
  void remember(const BundleStamp& stamp, const BundleFacts& facts, std::timespec started);

  std::size_t size() const;

  static std::timespec realTime();

 private:
  struct Entry {
    BundleStamp stamp;
    BundleFacts facts;
    std::size_t bytes;
  };

  Clock now_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t bytes_ = 0;
};

}  // namespace platform
