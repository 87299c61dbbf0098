/*
 * Reads the hand-off link for a volume, pane and person, and reports whether its folder is
 * trusted. Options are settled first, and a wrong one ends the command before the link is read.
 * The answer goes to standard output as JSON or a bare path, and the exit status tells trusted
 * from not.
 */
#include "host/commands/resolve_command.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "finder/hand_off_location.h"
#include "finder/hand_off_trust.h"
#include "host/commands/options.h"
#include "host/commands/pane_option.h"
#include "host/commands/person_option.h"
#include "host/session/destination.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/hand_off_answer.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/posix_hand_off_link_reader.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

int resolveCommand(const Arguments& args) {
  const std::optional<std::string> target = args.value(kVolume);
  const std::optional<std::string> format = args.value(kFormat);

  const NamedPerson person = namedPerson("resolve", args);
  // namedPerson has already printed the error, as judgedPane has when it gives no pane.
  if (person.wrong) return kExitUsage;
  const std::optional<finder::PaneProfile> pane = judgedPane("resolve", args);
  if (!pane) return kExitUsage;

  const platform::DiskBundleReader bundleReader;
  const platform::PosixHandOffLinkReader linkReader(bundleReader);
  const finder::HandOffAnswer answer =
      finder::resolveHandOff(linkReader, finder::volumePrefix(namedVolume(target).path), *pane,
                             handOffUsers(person.account));
  if (!answer.trusted()) {
    fail("resolve", notTrustedText(answer, person.account), kExitNotTrusted);
    // JSON readers get the answer even when it is a refusal. With path nothing is printed here, so
    // a script capturing the output cannot take an untrusted folder for a good one. Without
    // --format, format is empty and differs from "path", which makes JSON the default.
    if (format != "path") writeJsonLine(std::cout, handOffAnswerJson(answer));
    return kExitNotTrusted;
  }
  if (format == "path") {
    // A shell reads one line; a line break in the folder would hand it a different folder.
    if (answer.folder->find('\n') != std::string::npos) {
      return fail("resolve", tr("the folder's path holds a line break; use --format json"),
                  kExitNotTrusted);
    }
    std::cout << *answer.folder << '\n';
    return kExitFinished;
  }
  writeJsonLine(std::cout, handOffAnswerJson(answer));
  return kExitFinished;
}

}  // namespace host
