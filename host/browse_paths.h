// Where a user browsing for an application starts, and how a path they type is read: the same for
// the terminal and the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The destination's Applications folder, where installations usually are; the destination itself
// when it has none; empty (the user's own starting place) when there is no destination and no
// /Applications.
std::string browseStartFolder(const std::optional<std::string>& destination);

// A typed path as the pane should see it: trimmed, without the quotes around it and with "\ "
// read as a space, "~" as the home folder, taken from startFolder (or the working folder when
// that is empty) when relative, and without ".", ".." or doubled slashes. Empty for empty input.
std::string browsedPath(std::string_view typed, const std::string& startFolder);

// The texts that complete typed as a path, each the whole typed text with the rest of one
// entry's name appended, a folder's with a slash; spaces and quotes in names need no escaping.
// Hidden entries only when the typed name begins with a dot. Sorted bytewise.
std::vector<std::string> pathCompletions(std::string_view typed, const std::string& startFolder);

}  // namespace host
