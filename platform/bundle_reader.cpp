#include "platform/bundle_reader.h"

#include "platform/path.h"

namespace platform {

std::string installationFolder(std::string_view bundlePath) {
  // The reader's bundle paths are already normal, ".." resolved; a ".." that stays names the
  // bundle only through what the system makes of it, so its folder is one ".." further up.
  const std::string bundle = normalPath(bundlePath);
  if (lastComponent(bundle) == "..") return bundle + "/..";
  return parentPath(bundle);
}

bool isApplicationBundleName(std::string_view name) {
  constexpr std::string_view kExtension = ".app";
  return name.size() > kExtension.size() && name.ends_with(kExtension);
}

}  // namespace platform
