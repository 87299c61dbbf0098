/*
 * Takes a bundle folder from its Info.plist to a live pane in two stages: the plist is read and
 * checked first, and only when it passes is the library opened and its factory looked up.
 * readPaneInfo does the first stage for both loadPanePlugin and paneProfileOf, so the two share
 * its checks and failure lines. A successful load gives a PanePlugin that owns the library handle
 * and makes panes through the factory. The remaining functions list the pane classes found in the
 * program's folders and give a bundle's path from its class.
 */
#include "host/session/pane_plugin.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>

#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/program_files.h"
#include "pane/plugin_exports.h"
#include "platform/linux/untrusted_file.h"
#include "platform/path.h"
#include "platform/text.h"

namespace host {
namespace {

std::string bundleProblem(const std::string& bundlePath, const std::string& why) {
  return fill(tr("pane bundle %s: %s"), {jsonText(bundlePath), why});
}

PanePluginLoad failure(const std::string& bundlePath, const std::string& why) {
  return PanePluginLoad{nullptr, bundleProblem(bundlePath, why)};
}

// A class names the bundle's folder and the hand-off link's file: a C identifier, as the profile
// requires of it.
bool isClassName(std::string_view name) {
  // Comparing by range keeps the locale out of it, and a byte outside ASCII is refused.
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  // Emptiness is tested first because front() on an empty view is undefined. "Pane_2" passes,
  // "2Pane" fails on its first character and "a/b" on its slash, so an accepted name is a single
  // path component.
  return !name.empty() && letter(name.front()) &&
         std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

constexpr std::string_view kBundleSuffix = ".bundle";

// What a pane bundle's Info.plist says of it.
struct PaneInfo {
  std::string executable;
  finder::PaneProfile profile;
};

// The profile the strings of a pane of className give, or the key that is missing or unusable.
// The numbers are refused where the profile's reader refuses them: the version rule divides by the
// divisor, and the lowest version divided by -1 overflows.
std::optional<finder::PaneProfile> profileFrom(const platform::InfoStrings& info,
                                               const std::string& className,
                                               std::string& unusable) {
  // The program's own class takes the built-in profile, so the constants in its Info.plist are not
  // consulted and unusable stays as it was.
  if (className == kPaneClassName) return finder::builtInPane();
  const auto text = [&](const std::optional<std::string>& value, const char* key) {
    if (!value || value->empty()) unusable = key;
    return value.value_or("");
  };
  const auto number = [&](const std::optional<std::string>& value, const char* key) {
    // The limits are those of std::int32_t, which the narrowing cast below relies on. An absent
    // value and an unreadable one both end as nullopt.
    const std::optional<std::int64_t> read =
        value ? platform::wholeNumber(*value, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max())
              : std::nullopt;
    if (!read && unusable.empty()) unusable = key;
    // The 0 never reaches a caller: whenever it stands in for a number, unusable is set and the
    // whole profile is dropped below.
    return static_cast<std::int32_t>(read.value_or(0));
  };
  // Braced initializers are evaluated left to right, so the strings are checked before the
  // numbers, and a number's key is reported only when no string was missing.
  finder::PaneProfile pane{className,
                           {text(info.appId, "cCSAppId"), text(info.appFolder, "cCSAppFolder"),
                            text(info.appDisplayName, "cCSAppDisplayName"),
                            number(info.bundleVersionDivFactor, "cCSBundleVersionDivFactor"),
                            number(info.versionSupported, "cCSVersionSupported"),
                            number(info.recursiveDirDepth, "cRecursiveDirDepth")}};
  const std::int32_t divisor = pane.app.bundleVersionDivFactor;
  // For example, -2147483648 divided by -1 is 2147483648, one more than std::int32_t can hold. A
  // key already found unusable is kept as the one to report.
  if (unusable.empty() && (divisor == 0 || divisor == -1)) unusable = "cCSBundleVersionDivFactor";
  if (!unusable.empty()) return std::nullopt;
  return pane;
}

// Reads the bundle's Info.plist; none, with the failure's line in error, when it does not describe
// a pane of className (when one is given, else of any class).
std::optional<PaneInfo> readPaneInfo(const std::string& bundlePath,
                                     const std::optional<std::string>& className,
                                     std::string& error) {
  // Sets error and yields nullopt in one step, so a refusal below is a single return statement.
  const auto wrong = [&](const std::string& why) {
    error = bundleProblem(bundlePath, why);
    return std::nullopt;
  };
  std::error_code notThere;
  // The error_code overload makes a path that cannot be examined count as no bundle instead of
  // throwing.
  if (!std::filesystem::is_directory(bundlePath, notThere)) return wrong(tr("no such bundle"));

  const std::optional<std::string> bytes = platform::readUntrustedFile(
      platform::childPath(bundlePath, "Contents/Info.plist"), platform::kMaxInfoPlistBytes);
  if (!bytes) return wrong(tr("no Contents/Info.plist"));
  const std::optional<platform::InfoStrings> info = platform::parseInfoDictionary(*bytes);
  if (!info) return wrong(tr("Contents/Info.plist is not a property list dictionary"));
  const std::optional<std::string>& executable = info->executable;
  const std::optional<std::string>& principalClass = info->principalClass;
  // The name is joined to Contents/Linux to form the library's path, so a slash is refused: "../x"
  // would lead out of that folder.
  if (!executable || executable->empty() || executable->find('/') != std::string::npos) {
    return wrong(tr("Info.plist names no CFBundleExecutable"));
  }
  // A bundle asked for by its class must be of that class; any other names a class of its own.
  const std::string expected = className.value_or(kPaneClassName);
  // With a className, principalClass must equal it, and an absent value equals no string; without
  // one, it must be present and a valid class name. Past this test *principalClass can be read in
  // either case.
  if (className ? principalClass != className : !principalClass || !isClassName(*principalClass)) {
    return wrong(fill(tr("Info.plist names no NSPrincipalClass %s"), {expected}));
  }
  std::string unusable;
  std::optional<finder::PaneProfile> profile = profileFrom(*info, *principalClass, unusable);
  if (!profile) return wrong(fill(tr("Info.plist gives no usable %s"), {unusable}));
  return PaneInfo{*executable, std::move(*profile)};
}

}  // namespace

// Takes ownership of handle without checking it; loadPanePlugin, which calls this, has already
// found both pointers non-null.
PanePlugin::PanePlugin(void* handle, finder::PaneProfile profile, void* factory)
    : handle_(handle), profile_(std::move(profile)), factory_(factory) {}

PanePlugin::~PanePlugin() { ::dlclose(handle_); }

std::unique_ptr<platform::InstallerPane> PanePlugin::createPane(
    const platform::PaneServices& services) const {
  auto factory = reinterpret_cast<InstallerPaneFactory>(factory_);
  // The factory's raw pointer is owned from here on, so no path below can leak the pane.
  std::unique_ptr<platform::InstallerPane> pane(factory(&services));
  // A pane of the wrong class is destroyed here, while its library is still loaded, and the caller
  // gets null just as when the factory made nothing.
  if (pane && pane->className() != profile_.className) pane.reset();
  return pane;
}

PanePluginLoad loadPanePlugin(const std::string& bundlePath,
                              const std::optional<std::string>& className) {
  std::string error;
  // This comes before dlopen because opening a library runs its initializers: a bundle refused
  // here has run none of its code.
  std::optional<PaneInfo> info = readPaneInfo(bundlePath, className, error);
  if (!info) return {nullptr, error};

  // For an executable called Pane this ends in Contents/Linux/Pane. As the path holds a slash,
  // dlopen opens that very file and does not search the library folders.
  const std::string library =
      platform::childPath(platform::childPath(bundlePath, "Contents/Linux"), info->executable);
  // Local binding keeps the pane's copies of shared code from standing in for the host's.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW makes an unresolved function show up here as a failed load rather than later, at its
  // first call.
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return failure(bundlePath, fill(tr("cannot load its library: %s"), {why ? why : "?"}));
  }
  void* factory = ::dlsym(handle, kInstallerPaneFactoryName);
  // No PanePlugin owns the handle yet, so this path has to close it; after the return below the
  // destructor does.
  if (factory == nullptr) {
    ::dlclose(handle);
    return failure(bundlePath, fill(tr("its library has no %s"), {kInstallerPaneFactoryName}));
  }
  // make_unique cannot reach the private constructor, while this function can as a friend.
  return PanePluginLoad{
      std::unique_ptr<PanePlugin>(new PanePlugin(handle, std::move(info->profile), factory)), {}};
}

PaneProfileRead paneProfileOf(const std::string& bundlePath, const std::string& className) {
  if (className == kPaneClassName) return {finder::builtInPane(), {}};
  std::string error;
  std::optional<PaneInfo> info = readPaneInfo(bundlePath, className, error);
  if (!info) return {std::nullopt, error};
  return {std::move(info->profile), {}};
}

std::vector<std::string> paneClassNames() {
  // The program's own class is put in first, so it is listed even when no folder is known or
  // readable.
  std::vector<std::string> names{kPaneClassName};
  for (const std::string& folder : programFileFolders()) {
    std::error_code error;
    // A folder that cannot be opened, or fails part way, ends only its own loop; the names
    // gathered so far are kept.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string name = entry->path().filename().string();
      if (!name.ends_with(kBundleSuffix)) continue;
      // "MyPane.bundle" has 13 characters, and taking off the suffix's 7 leaves "MyPane". A bare
      // ".bundle" leaves an empty name, which isClassName refuses.
      const std::string className = name.substr(0, name.size() - kBundleSuffix.size());
      std::error_code notFolder;
      if (isClassName(className) && entry->is_directory(notFolder)) names.push_back(className);
    }
  }
  // A class can turn up in both folders, or again after being put in first. unique drops only
  // neighbouring repeats, so the sort has to precede it.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::string paneBundlePath(std::string_view className) {
  return programFile(std::string(className).append(kBundleSuffix));
}

std::string defaultPaneBundlePath() { return paneBundlePath(kPaneClassName); }

}  // namespace host
