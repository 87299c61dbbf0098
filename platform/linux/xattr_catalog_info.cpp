/*
 * Reads and writes an item's 32 bytes of Finder information as one extended attribute. Callers get
 * an FSRef from getFSRef, by path or by open folder, and hand it to getCatalogInfo or
 * setCatalogInfo, which check the mask, go through the descriptor or the path, and turn errno into
 * an OSErr. The attribute's name is chosen on each call from the type of the volume. Nothing is
 * kept between calls, but a reference made from an open folder points at that folder, which must
 * outlive it.
 */
#include "platform/linux/xattr_catalog_info.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/linux/posix_file_system.h"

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

// c_str() would end at an embedded NUL, and the system calls would then act on a different item
// from the one the string names.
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
    // "/a/link" gives "/a", "/link" gives "/" and "link" gives ".".
    onVolume = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  }
  struct statfs fs {};
  // A failed statfs counts as not HFS+, leaving any error to the attribute call that follows.
  const bool onHfsPlus = ::statfs(onVolume.c_str(), &fs) == 0 && fs.f_type == kHfsPlusMagic;
  return onHfsPlus ? "osx.com.apple.FinderInfo" : "user.com.apple.FinderInfo";
}

std::string attributeNameFor(int fd) {
  struct statfs fs {};
  const bool onHfsPlus = ::fstatfs(fd, &fs) == 0 && fs.f_type == kHfsPlusMagic;
  return onHfsPlus ? "osx.com.apple.FinderInfo" : "user.com.apple.FinderInfo";
}

// -1 sends the callers below to the reference's path instead; it covers a null folder and one that
// is not a PosixFolder.
int descriptorOf(const FSRef& ref) {
  const auto* folder = dynamic_cast<const PosixFolder*>(ref.folder);
  return folder ? folder->descriptor() : -1;
}

// An open folder is held for searching only; its attributes are reached through a descriptor of
// the same folder opened for reading.
Descriptor readableFolder(const FSRef& ref) {
  const auto* folder = dynamic_cast<const PosixFolder*>(ref.folder);
  return folder ? folder->openForReading() : Descriptor();
}

ssize_t readAttribute(const FSRef& ref, void* bytes, std::size_t size) {
  if (descriptorOf(ref) >= 0) {
    const Descriptor folder = readableFolder(ref);
    if (!folder.valid()) return -1;
    return ::fgetxattr(folder.get(), attributeNameFor(folder.get()).c_str(), bytes, size);
  }
  return ::lgetxattr(ref.path.c_str(), attributeNameFor(ref.path).c_str(), bytes, size);
}

int writeAttribute(const FSRef& ref, const void* bytes, std::size_t size) {
  if (descriptorOf(ref) >= 0) {
    const Descriptor folder = readableFolder(ref);
    if (!folder.valid()) return -1;
    return ::fsetxattr(folder.get(), attributeNameFor(folder.get()).c_str(), bytes, size, 0);
  }
  // Flags of 0 create the attribute or replace the one there, so callers need not know which it
  // will be.
  return ::lsetxattr(ref.path.c_str(), attributeNameFor(ref.path).c_str(), bytes, size, 0);
}

// On false, errno is left from the failed fstat or lstat for getCatalogInfo to translate.
bool stillThere(const FSRef& ref) {
  struct stat st {};
  if (const int fd = descriptorOf(ref); fd >= 0) return ::fstat(fd, &st) == 0;
  return ::lstat(ref.path.c_str(), &st) == 0;
}

}  // namespace

std::optional<URL> XattrCatalogInfo::createWithFileSystemPath(const std::string& path,
                                                              bool /*isDirectory*/) {
  if (!usable(path)) return std::nullopt;
  return URL(path);
}

std::optional<FSRef> XattrCatalogInfo::getFSRef(const URL& url) {
  struct stat st {};
  // lstat looks at a link itself, so a link whose target is gone still gets a reference.
  if (!usable(url.path()) || ::lstat(url.path().c_str(), &st) != 0) return std::nullopt;
  return FSRef{url.path()};
}

std::optional<FSRef> XattrCatalogInfo::getFSRef(const URL& url, const OpenFolder& folder) {
  const auto* posix = dynamic_cast<const PosixFolder*>(&folder);
  // Without this refusal the reference would fall back to its path in readAttribute and
  // writeAttribute.
  if (posix == nullptr || posix->descriptor() < 0) return std::nullopt;
  return FSRef{url.path(), &folder};
}

OSErr XattrCatalogInfo::getCatalogInfo(const FSRef& ref, std::uint32_t whichInfo,
                                       FSCatalogInfo& info) {
  if ((whichInfo & ~kFSCatInfoFinderInfo) != 0 || (!ref.folder && !usable(ref.path))) {
    return kParamErr;
  }
  if (whichInfo == 0) return 0;

  // A longer attribute does not fit and gives ERANGE, a shorter one a short size: both eofErr.
  std::array<std::uint8_t, kFinderInfoSize> bytes{};
  const ssize_t size = readAttribute(ref, bytes.data(), bytes.size());
  if (size < 0) {
    // ENODATA and ENOTSUP go on with bytes still zero, so an existing item without the attribute
    // gives 32 zeros and success.
    if (errno != ENODATA && errno != ENOTSUP) return errorFor(errno, Access::kRead);
    // No attribute yet, or a file system that keeps none: but the item must still be there.
    if (!stillThere(ref)) return errorFor(errno, Access::kRead);
  } else if (static_cast<std::size_t>(size) != kFinderInfoSize) {
    return kEofErr;
  }
  std::copy_n(bytes.begin(), 16, info.finderInfo.begin());
  std::copy_n(bytes.begin() + 16, 16, info.extFinderInfo.begin());
  return 0;
}

OSErr XattrCatalogInfo::setCatalogInfo(const FSRef& ref, std::uint32_t whichInfo,
                                       const FSCatalogInfo& info) {
  if ((whichInfo & ~kFSCatInfoFinderInfo) != 0 || (!ref.folder && !usable(ref.path))) {
    return kParamErr;
  }
  if (whichInfo == 0) return 0;

  // The attribute is replaced as a whole, so a caller that wants to change one flag must first
  // fill info with getCatalogInfo, or the other bytes are lost.
  std::array<std::uint8_t, kFinderInfoSize> bytes{};
  std::copy(info.finderInfo.begin(), info.finderInfo.end(), bytes.begin());
  std::copy(info.extFinderInfo.begin(), info.extFinderInfo.end(), bytes.begin() + 16);
  if (writeAttribute(ref, bytes.data(), bytes.size()) != 0) {
    return errorFor(errno, Access::kWrite);
  }
  return 0;
}

}  // namespace platform
