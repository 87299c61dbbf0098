#include "platform/bundle_reader.h"

namespace platform {

std::string installationFolder(std::string_view bundlePath) {
  // Trailing slashes name the same item; they are not a component of their own.
  while (bundlePath.size() > 1 && bundlePath.back() == '/') bundlePath.remove_suffix(1);
  const std::size_t slash = bundlePath.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  std::string_view folder = bundlePath.substr(0, slash);
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace platform
