// Paths as text: joining them, and making them normal under one rule for "..".
//
// A ".." names the parent of the folder it follows as the system finds that folder: after a
// symbolic link, the parent of the link's target, not the folder that holds the link. Text alone
// cannot tell a link from a folder, so ".." is never taken away by text: normalPath keeps it as
// written unless a resolver (platform/linux/absolute_path.h asks the file system) says what it
// names. Empty and "." components, and a trailing slash, name nothing and go.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// folder and name joined by one slash; in the root folder, "/name".
std::string childPath(std::string_view folder, std::string_view name);

// The components of path in order, the empty ones (around and between slashes) left out; "." and
// ".." kept, for each caller's own rule on them. The views point into path.
std::vector<std::string_view> pathComponents(std::string_view path);

// Whether name is one entry's own name inside a folder: not empty, not "." or "..", and holding no
// slash or NUL byte, so that a path made with it never leads out of that folder.
bool isEntryName(std::string_view name);

// The path's last component; the whole path when it has no slash.
std::string_view lastComponent(std::string_view path);

// A normal path without its last component: "/" for what lies in the root, "." for a relative
// path of one component.
std::string parentPath(std::string_view path);

// The folder that ".." after folder names, folder being absolute and normal; none when that cannot
// be known, and ".." is then kept as written.
using ParentResolver = std::function<std::optional<std::string>(const std::string& folder)>;

// path with empty and "." components and a trailing slash taken away: "/" for the root, "." for an
// empty relative path. ".." right after the root is the root. Any other ".." after a component is
// kept as written, with everything after it, unless parentOf resolves it; parentOf is asked only
// for absolute paths.
std::string normalPath(std::string_view path, const ParentResolver& parentOf = {});

}  // namespace platform
