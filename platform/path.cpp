/*
 * Joins, splits and normalizes slash-separated paths as text, with no file system calls of its
 * own. normalPath rebuilds a path from its components and asks the caller's parentOf where a ".."
 * leads. The views that pathComponents and lastComponent return point into the caller's text,
 * which must outlive them.
 */
#include "platform/path.h"

#include <algorithm>

namespace platform {

std::string childPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  // An empty folder gives "/name", which is why normalPath tests for an empty out before calling
  // this.
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

std::vector<std::string_view> pathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

bool isEntryName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string_view lastComponent(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::string parentPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

std::string normalPath(std::string_view path, const ParentResolver& parentOf) {
  const bool absolute = path.starts_with('/');
  std::string out = absolute ? "/" : "";
  // Once a ".." stays, the path is taken as written from there: what follows it cannot be
  // resolved against a folder that is not known.
  bool asWritten = false;
  for (const std::string_view component : pathComponents(path)) {
    if (component == ".") continue;
    if (component == ".." && !asWritten) {
      if (out == "/") continue;
      if (absolute && parentOf) {
        if (std::optional<std::string> parent = parentOf(out)) {
          out = std::move(*parent);
          continue;
        }
      }
      // A relative path's leading ".." has nothing before it to resolve.
      asWritten = absolute || !(out.empty() || lastComponent(out) == "..");
    }
    out = out.empty() ? std::string(component) : childPath(out, component);
  }
  return out.empty() ? std::string(".") : out;
}

}  // namespace platform
