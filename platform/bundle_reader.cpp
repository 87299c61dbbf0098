#include "platform/bundle_reader.h"

#include <vector>

namespace platform {

std::string installationFolder(std::string_view bundlePath) {
  // The path's own components, with "." and ".." taken away as the text says, so that one folder
  // gives one text however it was reached; a link in the path stays as written. Empty components
  // (doubled or trailing slashes) name nothing.
  std::vector<std::string_view> components;
  const bool absolute = bundlePath.starts_with('/');
  for (std::size_t start = 0; start <= bundlePath.size();) {
    std::size_t slash = bundlePath.find('/', start);
    if (slash == std::string_view::npos) slash = bundlePath.size();
    const std::string_view component = bundlePath.substr(start, slash - start);
    if (component == "..") {
      if (!components.empty() && components.back() != "..") {
        components.pop_back();
      } else if (!absolute) {
        components.push_back(component);
      }
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = slash + 1;
  }
  if (!components.empty()) components.pop_back();
  std::string folder;
  for (const std::string_view component : components) {
    if (!folder.empty() || absolute) folder += '/';
    folder += component;
  }
  if (folder.empty()) return absolute ? "/" : ".";
  return folder;
}

}  // namespace platform
