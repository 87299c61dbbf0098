/*
 * Puts the finder's own rules, folder scan and naming to work on the operands and prints what they
 * answer. The commands share no state: each takes its input from the parsed Arguments, calls the
 * finder and hands one JSON object at a time to writeJsonLine. Only the scan has a failure path of
 * its own, for a folder that is refused; a path without a bundle still gets its line.
 */
#include "host/commands/diagnostics_commands.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "finder/applications_scan.h"
#include "finder/display_name.h"
#include "finder/installation_rules.h"
#include "finder/profile.h"
#include "host/commands/options.h"
#include "host/session/destination.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/text.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

// Takes the code as four bytes, highest first, so 0x4150504C gives "APPL". One byte outside 0x20
// to 0x7E leaves no text at all, as with a code of 0.
std::optional<std::string> packageTypeText(std::uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<unsigned char>(code >> shift);
    if (c < 0x20 || c > 0x7E) return std::nullopt;
    text += static_cast<char>(c);
  }
  return text;
}

Json factsOf(const platform::BundleReader& reader, const std::string& path) {
  const std::optional<platform::BundleFacts> bundle = reader.bundleWithPath(path);
  // No bundle gives the empty facts, which every rule refuses.
  const platform::BundleFacts facts = bundle.value_or(platform::BundleFacts{});
  // The ordered JSON type keeps keys as they are inserted, so the order of these assignments is
  // the order printed.
  Json out;
  out["path"] = path;
  out["bundle"] = bundle.has_value();
  out["identifier"] = orNull(facts.identifier);
  out["version"] = orNull(facts.version);
  // A missing version also gives 0 here; "version" is what tells it from a version that starts
  // with 0.
  out["versionValue"] = facts.version ? platform::leadingIntValue(*facts.version) : 0;
  out["packageType"] = facts.packageType;
  out["packageTypeText"] = orNull(packageTypeText(facts.packageType));
  out["bundlePath"] = bundle ? Json(facts.bundlePath) : Json(nullptr);
  out["installationFolder"] =
      bundle ? Json(platform::installationFolder(facts.bundlePath)) : Json(nullptr);
  const finder::CSAppProfile& app = finder::builtInPane().app;
  out["identityRule"] = finder::identityRule(facts, app);
  out["versionRule"] = finder::versionRule(facts, app);
  out["typeRule"] = finder::typeRule(facts);
  out["scanTest"] = finder::scanTest(facts, app);
  out["queryResultTest"] = finder::queryResultTest(facts, app);
  out["browseTest"] = finder::browseTest(facts, app);
  return out;
}

}  // namespace

int factsCommand(const Arguments& args) {
  const platform::DiskBundleReader reader;
  for (const std::string& path : args.operands) writeJsonLine(std::cout, factsOf(reader, path));
  return kExitFinished;
}

int scanCommand(const Arguments& args) {
  // front() needs an operand, so the table entry for this command must require at least one.
  const std::string& folder = args.operands.front();
  // The scan finds nothing in a folder that is not there, which would read as a folder without
  // copies.
  if (const std::optional<FolderRefusal> refusal = namedFolder(folder).refusal) {
    return fail("scan", refusedFolderText(folder, *refusal));
  }
  // Within 32 bits: the option's range.
  const auto searchDepth =
      static_cast<std::int32_t>(args.value(kDepth).value_or(cRecursiveDirDepth));

  std::vector<std::string> names;
  // The folders come back as the result and their names through the third argument, paired by
  // index.
  const std::vector<std::string> folders =
      finder::getBundles(platform::DiskBundleReader(), folder, names, searchDepth);
  // An array from the start, so that a scan without results prints [] and not null.
  Json installations = Json::array();
  for (std::size_t k = 0; k < folders.size() && k < names.size(); ++k) {
    installations.push_back(Json{{"name", names[k]}, {"folder", folders[k]}});
  }
  writeJsonLine(std::cout,
                Json{{"folder", folder}, {"depth", searchDepth}, {"installations", installations}});
  return kExitFinished;
}

int displayNameCommand(const Arguments& args) {
  writeJsonLine(std::cout,
                Json{{"names", args.operands}, {"result", finder::getDisplayName(args.operands)}});
  return kExitFinished;
}

}  // namespace host
