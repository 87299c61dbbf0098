/*
 * Answers whether a volume's hand-off link can be trusted, as JSON or as a bare path.
 * resolveCommand reads the two options, makes the volume absolute and lets finder::resolveHandOff
 * judge the link through a reader of the real disk. The answer then goes to standard output and a
 * refusal's reason to standard error, so a script can capture the one without the other.
 */
#include "host/resolve_command.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "finder/hand_off_location.h"
#include "host/exit_status.h"
#include "host/json_text.h"
#include "host/pane_plugin.h"
#include "host/usage.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/posix_hand_off_link_reader.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kUsage =
    "usage: installpane resolve [--target VOL] [--format json|path]";

// Keeps a key in the object with null as its value, so readers find the same keys in every answer.
template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// "/Applications/A.app" gives "A.app". Without a slash, rfind gives npos, and npos + 1 wraps to 0,
// so the whole text comes back.
std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

void print(const Json& object) { std::cout << jsonLine(object) << '\n'; }

// The volume as one absolute path, so that the answer names the same place from any working
// folder: canonical where it exists, else absolute as it reads.
std::optional<std::string> absoluteVolume(const std::optional<std::string>& target) {
  if (!target) return target;
  // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target->c_str(), nullptr),
                                                             &std::free);
  if (resolved) return std::string(resolved.get());
  return platform::absolutePath(*target).value_or(*target);
}

}  // namespace

Json handOffAnswerJson(const finder::HandOffAnswer& answer) {
  Json installation = nullptr;
  if (answer.installation) {
    installation = Json{{"name", fileName(answer.installation->bundlePath)},
                        {"identifier", orNull(answer.installation->identifier)},
                        {"version", orNull(answer.installation->version)}};
  }
  return Json{{"link", answer.link},
              {"folder", orNull(answer.folder)},
              {"trusted", answer.trusted()},
              {"reason", orNull(answer.reason)},
              {"at", orNull(answer.faultyEntry)},
              {"installation", std::move(installation)}};
}

// Call it only for an answer that is not trusted: reason is read without a check.
std::string distrustText(const finder::HandOffAnswer& answer) {
  return *answer.reason + (answer.faultyEntry ? ": " + jsonText(*answer.faultyEntry) : "");
}

int resolveCommand(std::span<const std::string> args) {
  std::optional<std::string> target;
  std::optional<std::string> format;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool known = args[i] == "--target" || args[i] == "--format";
    std::optional<std::string>& value = args[i] == "--target" ? target : format;
    // The test of known has to come first, since an unknown argument leaves value bound to format.
    // A repeated option is refused because its value is already set, as in "--format json --format
    // path".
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
    // With --format path standard output stays empty on refusal, so folder=$(...) captures
    // nothing. An absent format also differs from "path" and gets the JSON.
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
