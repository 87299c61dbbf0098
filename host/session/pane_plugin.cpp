#include "host/session/pane_plugin.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>

#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/program_files.h"
#include "pane/plugin_exports.h"
#include "platform/linux/untrusted_file.h"
#include "platform/path.h"

namespace host {
namespace {

PanePluginLoad failure(const std::string& bundlePath, const std::string& why) {
  return PanePluginLoad{nullptr, fill(tr("pane bundle %s: %s"), {jsonText(bundlePath), why})};
}

}  // namespace

PanePlugin::PanePlugin(void* handle, std::string principalClass, void* factory)
    : handle_(handle), principalClass_(std::move(principalClass)), factory_(factory) {}

PanePlugin::~PanePlugin() { ::dlclose(handle_); }

std::unique_ptr<platform::InstallerPane> PanePlugin::createPane(
    const platform::PaneServices& services) const {
  auto factory = reinterpret_cast<InstallerPaneFactory>(factory_);
  std::unique_ptr<platform::InstallerPane> pane(factory(&services));
  if (pane && pane->className() != principalClass_) pane.reset();
  return pane;
}

PanePluginLoad loadPanePlugin(const std::string& bundlePath) {
  std::error_code error;
  if (!std::filesystem::is_directory(bundlePath, error))
    return failure(bundlePath, tr("no such bundle"));

  const std::optional<std::string> bytes = platform::readUntrustedFile(
      platform::childPath(bundlePath, "Contents/Info.plist"), platform::kMaxInfoPlistBytes);
  if (!bytes) return failure(bundlePath, tr("no Contents/Info.plist"));
  const std::optional<platform::InfoStrings> info = platform::parseInfoDictionary(*bytes);
  if (!info) {
    return failure(bundlePath, tr("Contents/Info.plist is not a property list dictionary"));
  }
  const std::optional<std::string>& executable = info->executable;
  const std::optional<std::string>& principalClass = info->principalClass;
  if (!executable || executable->empty() || executable->find('/') != std::string::npos) {
    return failure(bundlePath, tr("Info.plist names no CFBundleExecutable"));
  }
  // The host shows the state of the one pane class it is built with.
  if (principalClass != kPaneClassName) {
    return failure(bundlePath,
                   fill(tr("Info.plist names no NSPrincipalClass %s"), {kPaneClassName}));
  }

  const std::string library =
      platform::childPath(platform::childPath(bundlePath, "Contents/Linux"), *executable);
  // Local binding keeps the pane's copies of shared code from standing in for the host's.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    return failure(bundlePath, fill(tr("cannot load its library: %s"), {why ? why : "?"}));
  }
  void* factory = ::dlsym(handle, kInstallerPaneFactoryName);
  if (factory == nullptr) {
    ::dlclose(handle);
    return failure(bundlePath, fill(tr("its library has no %s"), {kInstallerPaneFactoryName}));
  }
  return PanePluginLoad{
      std::unique_ptr<PanePlugin>(new PanePlugin(handle, *principalClass, factory)), {}};
}

std::string defaultPaneBundlePath() {
  return programFile(std::string(kPaneClassName) + ".bundle");
}

}  // namespace host
