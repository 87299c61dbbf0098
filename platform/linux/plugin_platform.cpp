// The plug-in's platform on Linux: the bundle found from the library's own path, which the
// dynamic loader knows, and the disk reader.
#include "platform/plugin_platform.h"

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/absolute_path.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/lproj_pane_bundle.h"
#include "platform/path.h"
#include "platform/preferred_languages.h"

namespace platform {
namespace {

// The languages come from the process's own environment, read when the bundle is made.
std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The bundle folder around the library at libraryPath, which the bundle keeps in
// Contents/Linux/.
std::string bundleHolding(const std::string& libraryPath) {
  const std::string library = absolutePath(libraryPath).value_or(libraryPath);
  return parentPath(parentPath(parentPath(library)));
}

}  // namespace

std::unique_ptr<const PaneBundle> bundleForCode(const void* code) {
  Dl_info info{};
  if (::dladdr(code, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  return std::make_unique<LprojPaneBundle>(bundleHolding(info.dli_fname),
                                           preferredLanguages(environment));
}

std::unique_ptr<const BundleReader> diskBundleReader() {
  return std::make_unique<DiskBundleReader>();
}

}  // namespace platform
