/*
 * Reads a whole file into memory only if it is a regular file within a byte limit, checked first
 * from a stamp taken before the open and again on the open descriptor. The longer
 * readUntrustedFile does the work; the shorter one takes the stamp itself, and
 * readInfoDictionaryFile passes the bytes that one returns to the parser.
 */
#include "platform/linux/untrusted_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/linux/descriptor.h"

namespace platform {

FileStamp stampOf(const struct stat& info) {
  return {.found = true,
          .device = info.st_dev,
          .inode = info.st_ino,
          .mode = info.st_mode,
          .size = info.st_size,
          .modified = info.st_mtim,
          .changed = info.st_ctim};
}

// An empty result means success, and a value tells why nothing was read. steady is cleared here
// but not set, so the caller must start it as true.
std::optional<Unread> readUntrustedFile(const std::string& path, const FileStamp& seen,
                                        std::size_t maxBytes, std::string& bytes, bool& steady,
                                        LastLink links) {
  bytes.clear();
  if (!seen.found) return Unread::kNothingThere;
  // c_str() would end at an embedded NUL and so open another path.
  if (!S_ISREG(seen.mode) || path.find('\0') != std::string::npos) return Unread::kNotReadable;
  const int flags =
      O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == LastLink::kRefuse ? O_NOFOLLOW : 0);
  const Descriptor file(::open(path.c_str(), flags));
  const int fd = file.get();
  if (!file.valid()) {
    steady = false;
    return Unread::kNotReadable;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    steady = false;
    return Unread::kNotReadable;
  }
  if (!(stampOf(opened) == seen)) steady = false;
  if (static_cast<std::uintmax_t>(opened.st_size) > maxBytes) return Unread::kNotReadable;

  // One byte beyond the size shows a file that grew since fstat; it is read on up to the limit.
  bytes.resize(static_cast<std::size_t>(opened.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    // A steady 100-byte file fills 100 of 101 bytes and the next read returns 0; if it grew, the
    // 101st byte fills and the buffer doubles to 202.
    if (filled == bytes.size()) {
      // Growth stops at maxBytes + 1, so a buffer full at that size proves the file is over the
      // limit.
      if (bytes.size() > maxBytes) {
        bytes.clear();
        return Unread::kNotReadable;
      }
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      steady = false;
      bytes.clear();
      return Unread::kNotReadable;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled != static_cast<std::size_t>(opened.st_size)) steady = false;
  bytes.resize(filled);
  return std::nullopt;
}

std::optional<std::string> readUntrustedFile(const std::string& path, std::size_t maxBytes,
                                             LastLink links) {
  struct stat info {};
  // lstat reports the link itself, which then fails the regular-file test.
  const int looked =
      links == LastLink::kRefuse ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
  const FileStamp seen = looked == 0 ? stampOf(info) : FileStamp{};
  std::string bytes;
  bool steady = true;
  if (readUntrustedFile(path, seen, maxBytes, bytes, steady, links)) return std::nullopt;
  return bytes;
}

std::optional<InfoStrings> readInfoDictionaryFile(const std::string& path) {
  const std::optional<std::string> bytes = readUntrustedFile(path, kMaxInfoPlistBytes);
  if (!bytes) return std::nullopt;
  return parseInfoDictionary(*bytes);
}

}  // namespace platform
