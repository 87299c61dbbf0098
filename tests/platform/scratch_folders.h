// Real folders for the platform tests: a temporary folder removed with its contents, and a small
// file system mounted on one, which can be made read-only.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace scratch {

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "installpane-XXXXXX").string();
    // Without a folder of its own a test would work on paths below the root: stop instead.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    // Under its real path, as the hand-off reaches a volume, also where TMPDIR lies behind a link.
    char* real = ::realpath(pattern.c_str(), nullptr);
    path_ = real ? real : pattern;
    std::free(real);
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A file system of the given type mounted on a fresh temporary folder, unmounted at the end.
// Mounting needs root; where it fails, reason() says why and mounted() is false.
class ScratchMount {
 public:
  ScratchMount(const char* type, const char* options) {
    if (::geteuid() != 0) {
      reason_ = "mounting a scratch file system needs root";
    } else if (::mount(type, folder_.path().c_str(), type, 0, options) != 0) {
      reason_ = std::string("cannot mount ") + type + ": " + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~ScratchMount() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const std::string& path() const { return folder_.path(); }
  std::string operator/(const std::string& relative) const { return folder_ / relative; }

  bool remountReadOnly() {
    return ::mount(nullptr, folder_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  TemporaryFolder folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace scratch
