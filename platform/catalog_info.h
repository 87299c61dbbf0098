// Finder information of files and folders: 16 bytes of Finder info and 16 extended, whose flags
// word (bytes 8 and 9, big-endian) holds the invisible bit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/open_panel.h"

namespace platform {

using OSErr = std::int16_t;

inline constexpr std::uint32_t kFSCatInfoFinderInfo = 0x800;
inline constexpr std::uint16_t kIsInvisible = 0x4000;

// Refers to an existing item; made only by getFSRef. A reference to an open folder is that folder
// for as long as the folder stays open, wherever its path leads by then.
struct FSRef {
  std::string path;
  const OpenFolder* folder = nullptr;
};

struct FSCatalogInfo {
  std::array<std::uint8_t, 16> finderInfo{};
  std::array<std::uint8_t, 16> extFinderInfo{};
};

class CatalogInfo {
 public:
  virtual ~CatalogInfo() = default;
  // A file URL for a POSIX path, or none.
  virtual std::optional<URL> createWithFileSystemPath(const std::string& path,
                                                      bool isDirectory) = 0;
  // The reference of the item at url, or none when there is no such item.
  virtual std::optional<FSRef> getFSRef(const URL& url) = 0;
  // The reference of a folder the file system has opened, which must stay open while it is used;
  // url names it in what is reported.
  virtual std::optional<FSRef> getFSRef(const URL& url, const OpenFolder& folder) = 0;
  // 0 with the asked-for parts of info filled in, or a nonzero error code.
  virtual OSErr getCatalogInfo(const FSRef& ref, std::uint32_t whichInfo, FSCatalogInfo& info) = 0;
  virtual OSErr setCatalogInfo(const FSRef& ref, std::uint32_t whichInfo,
                               const FSCatalogInfo& info) = 0;
};

}  // namespace platform
