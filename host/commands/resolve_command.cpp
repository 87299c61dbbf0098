#include "host/commands/resolve_command.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "finder/hand_off_location.h"
#include "finder/hand_off_trust.h"
#include "host/commands/usage_error.h"
#include "host/session/exit_status.h"
#include "host/session/hand_off_answer.h"
#include "host/session/json_text.h"
#include "host/session/pane_plugin.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/posix_hand_off_link_reader.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kUsage =
    "usage: installpane resolve [--target VOL] [--format json|path]";

void print(const Json& object) { std::cout << jsonLine(object) << '\n'; }

// The volume as one absolute path, so that the answer names the same place from any working
// folder: canonical where it exists, else absolute as it reads.
std::optional<std::string> absoluteVolume(const std::optional<std::string>& target) {
  if (!target) return target;
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target->c_str(), nullptr),
                                                             &std::free);
  if (resolved) return std::string(resolved.get());
  return platform::absolutePath(*target).value_or(*target);
}

}  // namespace

int resolveCommand(std::span<const std::string> args) {
  std::optional<std::string> target;
  std::optional<std::string> format;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool known = args[i] == "--target" || args[i] == "--format";
    std::optional<std::string>& value = args[i] == "--target" ? target : format;
    if (!known || value || i + 1 == args.size() || args[i + 1].empty()) return usageError(kUsage);
    value = args[++i];
  }
  if (format && *format != "json" && *format != "path") {
    return usageError("installpane resolve: --format takes json or path, not " + jsonText(*format));
  }

  const platform::DiskBundleReader bundleReader;
  const platform::PosixHandOffLinkReader linkReader(bundleReader);
  const finder::HandOffAnswer answer = finder::resolveHandOff(
      linkReader, finder::volumePrefix(absoluteVolume(target)), kPaneClassName);
  if (!answer.trusted()) {
    std::cerr << "installpane resolve: not trusted: " << distrustText(answer) << '\n';
    if (format != "path") print(handOffAnswerJson(answer));
    return kExitNotTrusted;
  }
  if (format == "path") {
    // A shell reads one line; a line break in the folder would hand it a different folder.
    if (answer.folder->find('\n') != std::string::npos) {
      std::cerr << "installpane resolve: the folder's path holds a line break; use --format json\n";
      return kExitNotTrusted;
    }
    std::cout << *answer.folder << '\n';
    return 0;
  }
  print(handOffAnswerJson(answer));
  return 0;
}

}  // namespace host
