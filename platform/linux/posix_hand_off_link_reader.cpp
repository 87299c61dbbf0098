#include "platform/linux/posix_hand_off_link_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "platform/linux/absolute_path.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/path.h"

namespace platform {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct FolderCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A folder passed through needs only to be searchable, as private/tmp of mode 1733 is to others.
constexpr int kPassedFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The names of the real subfolders of the open folder, hidden ones left out as the bundle reader
// leaves them out, in byte order. Symbolic links are not subfolders here.
std::vector<std::string> subfolderNames(int folder) {
  std::vector<std::string> names;
  const int listing = ::dup(folder);
  if (listing < 0) return names;
  const std::unique_ptr<DIR, FolderCloser> dir(::fdopendir(listing));
  if (!dir) {
    ::close(listing);
    return names;
  }
  ::rewinddir(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

HandOffLinkReading PosixHandOffLinkReader::read(const HandOffPlace& place,
                                                const HandOffRules& rules) const {
  HandOffLinkReading reading;
  const auto refuse = [&reading](HandOffDistrust distrust) {
    reading.distrust = distrust;
    return reading;
  };

  // The volume's own path may pass through links: it is where the caller says the volume is.
  Descriptor folder(::open(place.volumeFolder.c_str(), kPassedFolderFlags));
  struct stat above {};
  if (!folder.valid() || ::fstat(folder.get(), &above) != 0) {
    return refuse(HandOffDistrust::kVolumeNotFolder);
  }
  // Whoever may rename entries of a folder on the way could move the rest of the way, link and
  // all, somewhere else: each folder is held to the rule for the folder of the link.
  for (const std::string& name : place.folders) {
    reading.faultyFolder += (reading.faultyFolder.empty() ? "" : "/") + name;
    Descriptor next(::openat(folder.get(), name.c_str(), kPassedFolderFlags | O_NOFOLLOW));
    struct stat info {};
    if (!next.valid() || ::fstat(next.get(), &info) != 0) {
      return refuse(HandOffDistrust::kFolderNotReal);
    }
    if (const std::optional<HandOffDistrust> fault =
            rules.folderFault(info.st_uid, info.st_mode, user_, above.st_uid)) {
      return refuse(*fault);
    }
    folder = std::move(next);
    above = info;
  }
  reading.faultyFolder.clear();

  // The link opened as itself, so that its owner and its target are read from one and the same
  // link even if another takes its name.
  Descriptor link(::openat(folder.get(), place.linkName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!link.valid()) return refuse(HandOffDistrust::kNoLink);
  struct stat entry {};
  if (::fstat(link.get(), &entry) != 0) return refuse(HandOffDistrust::kNoLink);
  if (!S_ISLNK(entry.st_mode)) return refuse(HandOffDistrust::kNotSymbolicLink);
  if (!rules.trustsOwner(entry.st_uid, user_)) return refuse(HandOffDistrust::kLinkOwner);
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(link.get(), "", target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
    return refuse(HandOffDistrust::kTargetNotFolder);
  }
  target.resize(static_cast<std::size_t>(length));
  reading.target = target;
  if (target.front() != '/') return refuse(HandOffDistrust::kTargetNotAbsolute);

  // The installation folder is a real path the pane handed over, links in it included; from here
  // on only its descriptor is used.
  const Descriptor installation(::open(target.c_str(), kFolderFlags));
  if (!installation.valid()) return refuse(HandOffDistrust::kTargetNotFolder);
  const std::string folderPath = absolutePath(target).value_or(target);
  for (const std::string& name : subfolderNames(installation.get())) {
    const Descriptor bundle(
        ::openat(installation.get(), name.c_str(), kPassedFolderFlags | O_NOFOLLOW));
    if (!bundle.valid()) continue;
    std::optional<BundleFacts> facts =
        bundleReader_.bundleWithPath("/proc/self/fd/" + std::to_string(bundle.get()));
    if (!facts) continue;
    facts->bundlePath = childPath(folderPath, name);
    reading.bundles.push_back(std::move(*facts));
    if (rules.isInstallation(reading.bundles.back())) break;
  }
  return reading;
}

}  // namespace platform
