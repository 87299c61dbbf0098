// Finder information kept in the extended attribute "com.apple.FinderInfo": the 16 bytes of Finder
// info followed by the 16 of extended Finder info, stored as they stand (the flags word stays
// big-endian). On an HFS+ volume the attribute is "osx.com.apple.FinderInfo", which the kernel maps
// onto the catalog record itself; elsewhere it is "user.com.apple.FinderInfo". An item without the
// attribute has 32 zero bytes, and so has every item on a file system without extended attributes
// (writing there fails).
//
// The item at a path is the path itself, not what a final symbolic link points at: references are
// made with lstat and the attribute is read and written with lgetxattr and lsetxattr, so hiding a
// link never marks the folder it leads to. The namespace of a link follows the volume that holds
// the link. Linux keeps no user attributes on links themselves: reading one gives zeros, writing
// one gives wrPermErr.
//
// A reference made from an open folder (a PosixFolder) is that folder: its attribute is read and
// written on the descriptor, whatever its path leads to by then.
//
// Only kFSCatInfoFinderInfo is served. A mask of 0 asks for nothing and succeeds; a mask with any
// other bit gives paramErr, with nothing read or written.
//
// Error codes, from the errno of the failing call:
//   fnfErr       -43   the item is gone (ENOENT)
//   dirNFErr    -120   a component of the path is not a folder (ENOTDIR)
//   bdNamErr     -37   the path or a component is too long (ENAMETOOLONG)
//   permErr      -54   reading is not allowed (EACCES, EPERM)
//   wrPermErr    -61   writing is not allowed, or the item cannot carry the attribute: an
//                      immutable item, a symbolic link, a device (EACCES, EPERM)
//   vLckdErr     -46   the volume is read-only (EROFS)
//   wrgVolTypErr -123  the file system keeps no extended attributes (ENOTSUP), on writing
//   dskFulErr    -34   no room for the attribute (ENOSPC, EDQUOT)
//   eofErr       -39   the stored attribute is not 32 bytes long (or ERANGE on reading)
//   paramErr     -50   a mask bit other than kFSCatInfoFinderInfo, or a reference with no path
//   ioErr        -36   any other failure
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/catalog_info.h"

namespace platform {

inline constexpr OSErr kIoErr = -36;
inline constexpr OSErr kBdNamErr = -37;
inline constexpr OSErr kEofErr = -39;
inline constexpr OSErr kFnfErr = -43;
inline constexpr OSErr kDskFulErr = -34;
inline constexpr OSErr kVLckdErr = -46;
inline constexpr OSErr kParamErr = -50;
inline constexpr OSErr kPermErr = -54;
inline constexpr OSErr kWrPermErr = -61;
inline constexpr OSErr kDirNFErr = -120;
inline constexpr OSErr kWrgVolTypErr = -123;

class XattrCatalogInfo : public CatalogInfo {
 public:
  // A URL for any non-empty path without a NUL byte; whether anything is there is not looked at.
  std::optional<URL> createWithFileSystemPath(const std::string& path, bool isDirectory) override;
  std::optional<FSRef> getFSRef(const URL& url) override;
  // Only a PosixFolder has a reference; its attribute is read and written on its descriptor.
  std::optional<FSRef> getFSRef(const URL& url, const OpenFolder& folder) override;
  OSErr getCatalogInfo(const FSRef& ref, std::uint32_t whichInfo, FSCatalogInfo& info) override;
  OSErr setCatalogInfo(const FSRef& ref, std::uint32_t whichInfo,
                       const FSCatalogInfo& info) override;
};

}  // namespace platform
