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
// terminal's Browse prompt), or as it stands (a location field, where a name may hold quotes, and
// the destination). Either way the escapes the terminal shows a name with (\n, \033, \u200b, \377
// and the others of platform::visiblyEscaped, \\ for a backslash) read back as what they stand for,
// so that a name typed as it is shown, or completed, names the same bytes.
enum class Quoting { kShellWord, kAsTyped };

// text without the spaces, tabs and line ends around it.
std::string_view trimmed(std::string_view text);

// A typed path as the pane should see it: trimmed, read as quoting says, a leading "~" read as the
// home folder (destination.h), taken from startFolder (or the working folder when that is empty)
// when relative,
// and made absolute and normal by the one path rule (platform/path.h), each ".." resolved as the
// system resolves it, so that the folder it names is the one that really holds what it names.
// Empty for empty input.
std::string browsedPath(std::string_view typed, const std::string& startFolder,
                        Quoting quoting = Quoting::kShellWord);

// Typed text read as the path it names, as quoting says, and nothing more: not trimmed, no "~"
// read, relative as typed.
std::string typedPath(std::string_view typed, Quoting quoting);

// What Tab does to typed text that names a path. The entries of its folder whose names begin with
// the name being typed (hidden ones only when that begins with a dot) complete it as far as they
// all agree, a folder's name with its slash: insertion is what goes after the text typed, written
// as the prompt reads it back (quoting), escaped as the terminal shows names, so that nothing in
// the line can act on the terminal and the line still names the entry. When Tab can add nothing
// and more than one entry is left, choices are their names to list, a folder's with its slash,
// sorted bytewise. Both empty when no entry matches.
struct PathCompletion {
  std::string insertion;
  std::vector<std::string> choices;
};
PathCompletion completePath(std::string_view typed, const std::string& startFolder,
                            Quoting quoting);

}  // namespace host
