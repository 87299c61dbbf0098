#include "host/session/log_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "host/session/messages.h"
#include "platform/linux/descriptor.h"
#include "platform/text.h"

namespace host {
namespace {

constexpr char kFolderName[] = "installpane";
constexpr char kFileName[] = "installpane.log";

// Each line comes in one piece (the log writes a whole line at once), so that with O_APPEND the
// lines of two runs never interleave.
class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    platform::writeAll(descriptor_, std::string_view(&byte, 1));
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    // A full disk costs the log its lines, never the run.
    platform::writeAll(descriptor_, std::string_view(text, static_cast<std::size_t>(size)));
    return size;
  }

 private:
  int descriptor_;
};

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = ::getpwuid(::geteuid());
      entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    return entry->pw_dir;
  }
  return {};
}

std::string currentFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string(".");
}

// Makes each missing folder of path, private to the user; those already there stay as they are.
void makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
}

// Why what is open at descriptor is not to be appended to; none when it may be. A file is the
// user's own with one name, so that no other user can have it stand for a file of theirs; a
// character device (/dev/null) may take the lines too.
std::optional<std::string> unsuitable(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::string(std::strerror(errno));
  if (S_ISCHR(status.st_mode)) return std::nullopt;
  if (!S_ISREG(status.st_mode)) return std::string(tr("not a regular file"));
  if (status.st_uid != ::geteuid()) return std::string(tr("it belongs to another user"));
  if (status.st_nlink != 1) return std::string(tr("it has more than one name"));
  return std::nullopt;
}

// Opens path to append to. No link is followed at its last name, and a FIFO is not waited for.
int openToAppend(int folder, const char* name, std::string& problem) {
  const int descriptor = ::openat(
      folder, name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
      0600);
  if (descriptor < 0) {
    problem = errno == ELOOP ? tr("it is a symbolic link") : std::strerror(errno);
    return -1;
  }
  if (const std::optional<std::string> why = unsuitable(descriptor)) {
    problem = *why;
    ::close(descriptor);
    return -1;
  }
  ::fcntl(descriptor, F_SETFL, O_APPEND);
  return descriptor;
}

// The default file, in a folder of the user's own that nobody else may write to.
int openDefault(const std::string& path, std::string& problem) {
  const std::string folderPath = path.substr(0, path.rfind('/'));
  makeFolders(folderPath);
  const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    problem = std::strerror(errno);
    return -1;
  }
  struct stat status {};
  int descriptor = -1;
  if (::fstat(folder, &status) != 0) {
    problem = std::strerror(errno);
  } else if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problem = tr("its folder is not the user's own");
  } else {
    descriptor = openToAppend(folder, kFileName, problem);
  }
  ::close(folder);
  return descriptor;
}

}  // namespace

std::string defaultLogPath() {
  // A relative XDG_STATE_HOME counts as unset: it would name another folder from each working
  // folder.
  std::string state;
  if (const char* given = std::getenv("XDG_STATE_HOME"); given != nullptr && given[0] == '/') {
    state = given;
  } else if (const std::string home = homeFolder(); !home.empty()) {
    state = home + "/.local/state";
  } else {
    return {};
  }
  while (state.size() > 1 && state.back() == '/') state.pop_back();
  return state + "/" + kFolderName + "/" + kFileName;
}

RunLog::RunLog(const std::optional<std::string>& chosen, bool interactive) {
  if (chosen == kLogToStandardError || (!chosen && !interactive)) return;
  const std::string path = chosen ? *chosen : defaultLogPath();
  std::string problem = tr("no home folder is known");
  if (!path.empty()) {
    descriptor_ =
        chosen ? openToAppend(AT_FDCWD, path.c_str(), problem) : openDefault(path, problem);
  }
  if (descriptor_ < 0) {
    problem_ = fill(tr("the log cannot be written to %s (%s); its lines go to standard error"),
                    {platform::visiblyEscaped(path), problem});
    return;
  }
  // Said to the user wherever the run was started from.
  path_ = path.starts_with('/') ? path : currentFolder() + "/" + path;
  buffer_ = std::make_unique<DescriptorBuffer>(descriptor_);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
}

RunLog::~RunLog() {
  stream_.reset();
  buffer_.reset();
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::ostream& RunLog::stream() { return stream_ ? *stream_ : std::cerr; }

}  // namespace host
