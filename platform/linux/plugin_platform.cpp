// The plug-in's platform on Linux: the bundle found from the library's own path, which the
// dynamic loader knows, and the disk reader.
#include "platform/plugin_platform.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/lproj_pane_bundle.h"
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
std::filesystem::path bundleHolding(const std::filesystem::path& libraryPath) {
  return std::filesystem::absolute(libraryPath).parent_path().parent_path().parent_path();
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
