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

// How typed text names a path: as one shell word, quotes and "\ " read as a shell reads them (the
// terminal's prompt), or as it stands (a location field, where a name may hold quotes).
enum class Quoting { kShellWord, kAsTyped };

// text without the spaces, tabs and line ends around it.
std::string_view trimmed(std::string_view text);

// A typed path as the pane should see it: trimmed, unquoted as quoting says, a leading "~" read as
// the home folder, taken from startFolder (or the working folder when that is empty) when
// relative, and made absolute and normal by the one path rule (platform/path.h), each ".."
// resolved as the system resolves it, so that the folder it names is the one that really holds
// what it names. Empty for empty input.
std::string browsedPath(std::string_view typed, const std::string& startFolder,
                        Quoting quoting = Quoting::kShellWord);

// A destination as typed: trimmed, a leading "~" read as the home folder; none when blank. The
// wizard makes it canonical.
std::optional<std::string> destinationPath(std::string_view typed);

// The texts that complete typed as a path, each the whole typed text with the rest of one
// entry's name appended, a folder's with a slash; spaces and quotes in names need no escaping.
// Hidden entries only when the typed name begins with a dot. Sorted bytewise.
std::vector<std::string> pathCompletions(std::string_view typed, const std::string& startFolder);

}  // namespace host
