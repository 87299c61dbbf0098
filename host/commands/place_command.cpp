#include "host/commands/place_command.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "finder/hand_off_location.h"
#include "finder/hand_off_trust.h"
#include "host/commands/options.h"
#include "host/commands/pane_option.h"
#include "host/commands/person_option.h"
#include "host/session/destination.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/hand_off_answer.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "platform/linux/account_child.h"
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

std::string placingFailureText(const platform::PlacingFailure& failure,
                               const std::optional<platform::UserAccount>& person) {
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
  const std::string text = finder::distrustReason(failure.refusal, {}) + ": " + path;
  // Whose folder it is, when that is why: the line names them.
  return failure.refusal == platform::HandOffDistrust::kPathFolderOwner
             ? text + ownerNote(failure.owner, person,
                                tr("root writes into no folder of theirs inside one of root's"))
             : text;
}

int refuse(const std::string& why) { return fail("place", why, kExitNotTrusted); }
int refuse(const platform::PlacingFailure& failure,
           const std::optional<platform::UserAccount>& person) {
  return refuse(placingFailureText(failure, person));
}

// A plug-in held open whole may need more descriptors than the soft limit gives; what the hard
// limit allows is fine, and beyond it the check fails before anything is written.
void allowEveryOpenFile() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

int interrupted() { return fail("place", interruptionReason(), kExitSignalBase + interruption()); }

// Puts the sources into the folder placing is in, after going down the rest of into; the status.
int placeSources(platform::FolderPlacing& placing, const std::vector<std::string_view>& into,
                 const std::vector<std::string>& sources,
                 const std::optional<platform::UserAccount>& person) {
  for (const std::string_view name : into) {
    if (!placing.enter(std::string(name))) return refuse(placing.failure(), person);
  }
  for (const std::string& source : sources) {
    if (!placing.place(source)) {
      refuse(placing.failure(), person);
      return interruption() != 0 ? kExitSignalBase + interruption() : kExitNotTrusted;
    }
  }
  // A signal during the last rename comes after its line: still no run that ended as asked.
  if (interruption() != 0) return interrupted();
  return kExitFinished;
}

}  // namespace

int placeCommand(const Arguments& args) {
  const std::optional<std::string> target = args.value(kVolume);
  const std::optional<std::string> into = args.value(kInto);
  const std::vector<std::string>& sources = args.operands;
  const NamedPerson person = namedPerson("place", args);
  if (person.wrong) return kExitUsage;
  const std::optional<finder::PaneProfile> pane = judgedPane("place", args);
  if (!pane) return kExitUsage;

  const platform::DiskBundleReader bundleReader;
  const platform::PosixHandOffLinkReader linkReader(bundleReader);
  const KeepingReader keeping(linkReader);
  const finder::HandOffAnswer answer = finder::resolveHandOff(
      keeping, finder::volumePrefix(namedVolume(target).path), *pane, handOffUsers(person.account));
  if (!answer.trusted()) return refuse(notTrustedText(answer, person.account));

  // Whoever writes trusts folders of root's and their own: root, or the person once it writes as
  // them. So root never writes into the person's folders, and the person into no one else's.
  const uid_t running = ::geteuid();
  const std::optional<uid_t> personUid = person.account && person.account->uid != running
                                             ? std::optional(person.account->uid)
                                             : std::nullopt;
  bool goingDown = true;
  platform::FolderPlacing placing(
      keeping.take(), *answer.folder,
      {.folderFault =
           [&](uid_t owner, mode_t mode) {
             // On the way down from the checked folder root may pass the person's folders, to
             // hand the writing over to them at the first.
             const finder::HandOffUsers writers(::geteuid(), goingDown ? personUid : std::nullopt);
             return finder::handOffPathFolderFault(owner, mode, writers);
           },
       .placed =
           [&](const std::string& path) {
             std::cout << "placed " << jsonText(path);
             if (::geteuid() != running) std::cout << " as " << jsonText(person.account->name);
             std::cout << '\n';
           },
       .interrupted = [] { return interruption() != 0; }},
      // The person may not be allowed to read what root checked: all of it stays open.
      personUid ? platform::SourceHold::kWhole : platform::SourceHold::kNamed);
  if (personUid) allowEveryOpenFile();
  // Every source is looked at before anything is written, so a wrong one places nothing.
  for (const std::string& source : sources) {
    if (!placing.check(source)) return refuse(placing.failure(), person.account);
  }
  // A file size limit fails the write, to be cleaned up, rather than ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const WatchInterruptions watching;
  // Root goes down into as far as the folders are not the person's: what it makes there is
  // root's, in folders only root can change.
  std::vector<std::string_view> rest;
  if (into) rest = platform::pathComponents(*into);
  auto next = rest.begin();
  for (; next != rest.end() && (!personUid || placing.folderOwner() != personUid); ++next) {
    if (!placing.enter(std::string(*next))) return refuse(placing.failure(), person.account);
  }
  const std::vector<std::string_view> below(next, rest.end());
  goingDown = false;
  if (!personUid || placing.folderOwner() != personUid)
    return placeSources(placing, below, sources, person.account);

  // In the person's folder, what is made is made by the person: nothing they planted there can
  // lead a write anywhere they could not write themselves.
  const auto cannotWrite = [&](int error) {
    return refuse(
        fill(tr("cannot write as %s: %s"), {jsonText(person.account->name), std::strerror(error)}));
  };
  const int status = platform::runAsAccount(
      *person.account, [&] { return placeSources(placing, below, sources, person.account); },
      cannotWrite, interruption);
  if (status < 0) return cannotWrite(errno);
  // A signal to this process alone after the child's last rename: still no run that ended as asked.
  if (status == kExitFinished && interruption() != 0) return interrupted();
  return status;
}

}  // namespace host
