// Paths made absolute and normal as the system resolves them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// path made absolute against the working folder and normal (platform/path.h), each ".." resolved
// as the system resolves it: after a real folder it takes that folder away; after a symbolic link
// it names the parent of the link's target, whose own links and ".." are resolved the same way.
// A ".." after something that does not exist, is no folder or lies behind too many links is kept
// as written, with the rest of the path. Links that no ".." follows stay as written, so a path
// without ".." is read without looking at the disk. None for an empty path, or when the working
// folder is needed and unknown.
std::optional<std::string> absolutePath(std::string_view path);

// path with every link, "." and ".." resolved by the system (realpath(3)); none, with errno saying
// why, where nothing is or the path cannot be resolved.
std::optional<std::string> canonicalPath(const std::string& path);

}  // namespace platform
