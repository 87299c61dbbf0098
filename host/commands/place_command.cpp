#include "host/commands/place_command.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "finder/hand_off_location.h"
#include "finder/hand_off_trust.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/hand_off_answer.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/folder_placing.h"
#include "platform/linux/posix_hand_off_link_reader.h"
#include "platform/path.h"

namespace host {
namespace {

// The reader resolve uses, keeping the target folder it checked.
class KeepingReader : public platform::HandOffLinkReader {
 public:
  explicit KeepingReader(const platform::PosixHandOffLinkReader& reader) : reader_(reader) {}
  platform::HandOffLinkReading read(const platform::HandOffPlace& place,
                                    const platform::HandOffRules& rules) const override {
    return reader_.read(place, rules, folder_);
  }
  platform::Descriptor take() const { return std::move(folder_); }

 private:
  const platform::PosixHandOffLinkReader& reader_;
  mutable platform::Descriptor folder_;
};

// A subfolder stays below the folder: relative, and never going up or standing still.
bool staysBelow(const std::string& subfolder) {
  if (subfolder.empty() || subfolder.front() == '/') return false;
  const std::vector<std::string_view> components = platform::pathComponents(subfolder);
  return std::none_of(components.begin(), components.end(),
                      [](std::string_view name) { return name == "." || name == ".."; });
}

std::string placingFailureText(const platform::PlacingFailure& failure) {
  using platform::PlacingFault;
  const std::string path = jsonText(failure.path);
  const std::string error = std::strerror(failure.error);
  switch (failure.fault) {
    case PlacingFault::kNoOwnName:
      return fill(tr("%s names no file or folder of its own"), {path});
    case PlacingFault::kUnreadable:
      return fill(tr("cannot read %s: %s"), {path, error});
    case PlacingFault::kNeitherFileNorFolder:
      return fill(tr("%s is neither a file nor a folder"), {path});
    case PlacingFault::kChanged:
      return fill(tr("%s changed while it was read"), {path});
    case PlacingFault::kSymbolicLink:
      return fill(tr("%s is a symbolic link"), {path});
    case PlacingFault::kNotAFile:
      return fill(tr("%s is there and is not a file"), {path});
    case PlacingFault::kNotAFolder:
      return fill(tr("%s is there and is not a folder"), {path});
    case PlacingFault::kUnwritable:
      return fill(tr("cannot write %s: %s"), {path, error});
    case PlacingFault::kSourceUnreadable:
      return fill(tr("cannot write %s: reading the source: %s"), {path, error});
    case PlacingFault::kInterrupted:
      return fill(tr("cannot write %s: interrupted"), {path});
    case PlacingFault::kNotMade:
      return fill(tr("cannot make %s: %s"), {path, error});
    case PlacingFault::kUnopenable:
      return fill(tr("cannot open %s: %s"), {path, error});
    case PlacingFault::kFolderRefused:
      break;
  }
  return failure.refusal + ": " + path;
}

int refuse(const std::string& why) { return fail("place", why, kExitNotTrusted); }
int refuse(const platform::PlacingFailure& failure) { return refuse(placingFailureText(failure)); }

}  // namespace

int placeCommand(const Arguments& args) {
  const std::optional<std::string> target = args.value("--target");
  const std::optional<std::string> into = args.value("--into");
  const std::vector<std::string>& sources = args.operands;
  if (into && !staysBelow(*into)) {
    return fail("place", fill(tr("--into takes a folder below the installation folder, not %s"),
                              {jsonText(*into)}));
  }

  const platform::DiskBundleReader bundleReader;
  const platform::PosixHandOffLinkReader linkReader(bundleReader);
  const KeepingReader keeping(linkReader);
  const finder::HandOffAnswer answer =
      finder::resolveHandOff(keeping, finder::volumePrefix(target), kPaneClassName);
  if (!answer.trusted()) return refuse(fill(tr("not trusted: %s"), {distrustText(answer)}));

  const uid_t user = ::geteuid();
  platform::FolderPlacing placing(
      keeping.take(), *answer.folder,
      {.folderFault = [user](uid_t owner, mode_t mode) -> std::optional<std::string> {
         const std::optional<platform::HandOffDistrust> fault =
             finder::handOffPathFolderFault(owner, mode, user);
         return fault ? std::optional(finder::distrustReason(*fault, {})) : std::nullopt;
       },
       .placed = [](const std::string& path) { std::cout << "placed " << jsonText(path) << '\n'; },
       .interrupted = [] { return interruption() != 0; }});
  // Every source is looked at before anything is written, so a wrong one places nothing.
  for (const std::string& source : sources) {
    if (!placing.check(source)) return refuse(placing.failure());
  }
  // A file size limit fails the write, to be cleaned up, rather than ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const WatchInterruptions watching;
  if (into && !placing.enter(*into)) return refuse(placing.failure());
  for (const std::string& source : sources) {
    if (!placing.place(source)) {
      refuse(placing.failure());
      return interruption() != 0 ? kExitSignalBase + interruption() : kExitNotTrusted;
    }
  }
  // A signal during the last rename comes after its line: still no run that ended as asked.
  if (interruption() != 0)
    return fail("place", interruptionReason(), kExitSignalBase + interruption());
  return kExitFinished;
}

}  // namespace host
