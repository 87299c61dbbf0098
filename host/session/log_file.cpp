#include "host/session/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "finder/hand_off_location.h"
#include "host/session/destination.h"
#include "host/session/messages.h"
#include "platform/linux/append_file.h"
#include "platform/linux/descriptor.h"
#include "platform/path.h"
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

// The descriptor of the file opened, taken over; -1 where it was refused, with problem saying why
// in the user's words.
int takeOpenedFile(platform::AppendOpening opening, std::string& problem) {
  using platform::AppendRefusal;
  switch (opening.refusal) {
    case AppendRefusal::kNone:
      return opening.file.release();
    case AppendRefusal::kSystemError:
      problem = std::strerror(opening.error);
      break;
    case AppendRefusal::kSymbolicLink:
      problem = tr("it is a symbolic link");
      break;
    case AppendRefusal::kNotRegularFile:
      problem = tr("not a regular file");
      break;
    case AppendRefusal::kOtherUsers:
      problem = tr("it belongs to another user");
      break;
    case AppendRefusal::kSeveralNames:
      problem = tr("it has more than one name");
      break;
    case AppendRefusal::kFolderNotPrivate:
      problem = tr("its folder is not the user's own");
      break;
    case AppendRefusal::kLinkOnTheWay:
      problem =
          fill(tr("%s on its way is a symbolic link"), {platform::visiblyEscaped(opening.at)});
      break;
    case AppendRefusal::kFolderOnTheWay:
      problem = fill(tr("%s on its way may be changed by another user"),
                     {platform::visiblyEscaped(opening.at)});
      break;
  }
  return -1;
}

// The folders on the way to the log's are held to the rule of the way to an installation: root's
// or the user's, and writable by others only when sticky.
bool trustedOnTheWay(uid_t owner, mode_t mode) {
  return !finder::handOffPathFolderFault(owner, mode, ::geteuid());
}

}  // namespace

std::string defaultLogPath() {
  // A relative XDG_STATE_HOME counts as unset: it would name another folder from each working
  // folder.
  std::string state;
  if (const char* given = std::getenv("XDG_STATE_HOME"); given != nullptr && given[0] == '/') {
    state = given;
  } else if (const std::optional<std::string> home = homeFolder()) {
    state = platform::childPath(*home, ".local/state");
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
    descriptor_ = takeOpenedFile(chosen ? platform::openToAppend(AT_FDCWD, path)
                                        : platform::openInPrivateFolder(platform::parentPath(path),
                                                                        kFileName, trustedOnTheWay),
                                 problem);
  }
  if (descriptor_ < 0 && interactive) {
    problem_ = fill(tr("the log cannot be written to %s (%s); its lines are shown on the screen"),
                    {platform::visiblyEscaped(path), problem});
    onScreen_ = true;
    // Written nowhere: the host keeps each line for the wizard.
    stream_ = std::make_unique<std::ostream>(nullptr);
    return;
  }
  if (descriptor_ < 0) {
    problem_ = fill(tr("the log cannot be written to %s (%s); its lines go to standard error"),
                    {platform::visiblyEscaped(path), problem});
    return;
  }
  // Said to the user wherever the run was started from.
  path_ = absoluteName(path);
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
