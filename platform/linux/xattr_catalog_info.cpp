#include "platform/linux/xattr_catalog_info.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace platform {
namespace {

constexpr std::size_t kFinderInfoSize = 32;
// The statfs magic of HFS+ (and HFSX) volumes, "H+"; <linux/magic.h> does not carry it.
constexpr long kHfsPlusMagic = 0x482b;

enum class Access { kRead, kWrite };

OSErr errorFor(int error, Access access) {
  switch (error) {
    case ENOENT:
      return kFnfErr;
    case ENOTDIR:
      return kDirNFErr;
    case ENAMETOOLONG:
      return kBdNamErr;
    case EACCES:
    case EPERM:
      return access == Access::kRead ? kPermErr : kWrPermErr;
    case EROFS:
      return kVLckdErr;
    case ENOTSUP:
      return kWrgVolTypErr;
    case ENOSPC:
    case EDQUOT:
      return kDskFulErr;
    case ERANGE:
      return kEofErr;
    default:
      return kIoErr;
  }
}

bool usable(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

// The volume that holds the item itself: for a symbolic link that is the volume of the folder the
// link is in, since statfs would follow it.
std::string attributeNameFor(const std::string& path) {
  std::string onVolume = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::size_t slash = path.find_last_of('/');
    onVolume = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  }
  struct statfs fs {};
  const bool onHfsPlus = ::statfs(onVolume.c_str(), &fs) == 0 && fs.f_type == kHfsPlusMagic;
  return onHfsPlus ? "osx.com.apple.FinderInfo" : "user.com.apple.FinderInfo";
}

}  // namespace

std::optional<URL> XattrCatalogInfo::createWithFileSystemPath(const std::string& path,
                                                              bool /*isDirectory*/) {
  if (!usable(path)) return std::nullopt;
  return URL(path);
}

std::optional<FSRef> XattrCatalogInfo::getFSRef(const URL& url) {
  struct stat st {};
  if (!usable(url.path()) || ::lstat(url.path().c_str(), &st) != 0) return std::nullopt;
  return FSRef{url.path()};
}

OSErr XattrCatalogInfo::getCatalogInfo(const FSRef& ref, std::uint32_t whichInfo,
                                       FSCatalogInfo& info) {
  if ((whichInfo & ~kFSCatInfoFinderInfo) != 0 || !usable(ref.path)) return kParamErr;
  if (whichInfo == 0) return 0;

  // A longer attribute does not fit and gives ERANGE, a shorter one a short size: both eofErr.
  std::array<std::uint8_t, kFinderInfoSize> bytes{};
  const ssize_t size =
      ::lgetxattr(ref.path.c_str(), attributeNameFor(ref.path).c_str(), bytes.data(), bytes.size());
  if (size < 0) {
    if (errno != ENODATA && errno != ENOTSUP) return errorFor(errno, Access::kRead);
    // No attribute yet, or a file system that keeps none: but the item must still be there.
    struct stat st {};
    if (::lstat(ref.path.c_str(), &st) != 0) return errorFor(errno, Access::kRead);
  } else if (static_cast<std::size_t>(size) != kFinderInfoSize) {
    return kEofErr;
  }
  std::copy_n(bytes.begin(), 16, info.finderInfo.begin());
  std::copy_n(bytes.begin() + 16, 16, info.extFinderInfo.begin());
  return 0;
}

OSErr XattrCatalogInfo::setCatalogInfo(const FSRef& ref, std::uint32_t whichInfo,
                                       const FSCatalogInfo& info) {
  if ((whichInfo & ~kFSCatInfoFinderInfo) != 0 || !usable(ref.path)) return kParamErr;
  if (whichInfo == 0) return 0;

  std::array<std::uint8_t, kFinderInfoSize> bytes{};
  std::copy(info.finderInfo.begin(), info.finderInfo.end(), bytes.begin());
  std::copy(info.extFinderInfo.begin(), info.extFinderInfo.end(), bytes.begin() + 16);
  if (::lsetxattr(ref.path.c_str(), attributeNameFor(ref.path).c_str(), bytes.data(), bytes.size(),
                  0) != 0) {
    return errorFor(errno, Access::kWrite);
  }
  return 0;
}

}  // namespace platform
