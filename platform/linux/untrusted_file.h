// The one way in for files whose bytes someone else wrote: information dictionaries, string
// tables and icons. Whoever may write a listed folder can put a FIFO, a device, a
// link or gigabytes where such a file belongs; here every one of them is a file not read.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/linux/info_dictionary.h"
#include "platform/linux/remembered_bundle_facts.h"

namespace platform {

// A real information dictionary is a few kilobytes, a string table a few dozen, an icon a few
// megabytes with all its sizes; anything larger is not one of them.
inline constexpr std::size_t kMaxInfoPlistBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxStringsFileBytes = std::size_t{4} << 20;
inline constexpr std::size_t kMaxIconBytes = std::size_t{8} << 20;

// Whether a symbolic link at the path's last component is followed. A file a bundle names itself,
// such as its icon, must be a file of that bundle, never a link out of it.
enum class LastLink { kFollow, kRefuse };

// Why a file was not read: nothing was found at the path, or what was found is not read.
enum class Unread { kNothingThere, kNotReadable };

FileStamp stampOf(const struct stat& info);

// Reads the file at path, which stat (lstat for kRefuse) described as seen, into bytes, whose
// capacity is kept from call to call. Only a regular file of at most maxBytes is read; anything
// else is never opened, since a device can act on open and a FIFO would block. The open does not
// block and does not follow a last link under kRefuse, and what it opened is looked at again, so a
// file swapped since stat is read only when it is a regular file within the cap; steady is cleared
// when what was read is not the file seen, as it was.
std::optional<Unread> readUntrustedFile(const std::string& path, const FileStamp& seen,
                                        std::size_t maxBytes, std::string& bytes, bool& steady,
                                        LastLink links = LastLink::kFollow);

// The same for a path not looked at yet: the bytes, or none when the file is not read.
std::optional<std::string> readUntrustedFile(const std::string& path, std::size_t maxBytes,
                                             LastLink links = LastLink::kFollow);

// The strings of the information dictionary in the file at path, by the reader's own parser and
// within its limits; none when the file is not read or is no dictionary.
std::optional<InfoStrings> readInfoDictionaryFile(const std::string& path);

}  // namespace platform
