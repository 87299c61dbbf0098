// What a person names: the destination (the target volume), given to run, resolve and place or
// typed and chosen in the wizard, and the home and working folders that a name is read from. Each
// is read by one rule here, and each refusal worded once, for every subcommand and driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/session/host_section.h"

namespace host {

// The user's home folder: HOME when it is an absolute path, else the home the password database
// gives the effective user when that is; none when neither is. A relative HOME would name another
// folder from each working folder, and an unset or empty one (env -i, a service) still leaves the
// account its home, where a shell's "~" then goes too.
std::optional<std::string> homeFolder();

// path with a leading "~", alone or before a slash, read as the home folder; as it stands when
// none is known, or it does not begin so.
std::string withHomeFolder(std::string path);

// The folder a relative name is read from: the process's working folder, absolute and normal;
// none when the system cannot name it (removed, or outside this process's root).
std::optional<std::string> workingFolder();

// A name as one absolute, normal path by the one path rule (platform/linux/absolute_path.h), a
// relative one read from the working folder; as given when that is unknown.
std::string absoluteName(std::string_view name);

// Why a named folder is not taken: the host never makes one.
struct FolderRefusal {
  enum class Kind { kMissing, kNotAFolder, kUnresolved };
  Kind kind = Kind::kMissing;
  int error = 0;  // errno of kUnresolved
};

// A folder as a user named it. Exactly one of folder and refusal is set for a name; neither for
// none.
struct NamedFolder {
  // The canonical path of the folder (every link, "." and ".." resolved, a relative name read from
  // the working folder) and the folder it led to then, opened without links as the hand-off opens
  // it.
  std::optional<ChosenVolume> folder;
  std::optional<FolderRefusal> refusal;
  // What the name reads as from any working folder: the canonical path where the system resolves
  // it, else the name made absolute; so that resolve still names the link it could not read.
  std::string path;
};

// A folder named on the command line or at a prompt: a search root, a folder to scan.
NamedFolder namedFolder(const std::string& name);

// The target volume, as run, resolve, place and the wizard all read it: namedFolder of the name,
// and nothing for none (this computer's own volume).
NamedFolder namedVolume(const std::optional<std::string>& name);

// A destination as typed at the terminal's prompt or in the window's field: trimmed, read as it
// stands with the terminal's escapes read back (browse_paths.h), a leading "~" read as the home
// folder; none when blank. namedVolume then finds it.
std::optional<std::string> destinationPath(std::string_view typed);

// Why, in English: a fixed text for the automation interface, or the system's words for an error.
std::string refusalReason(const FolderRefusal& refusal);

// The command line's words for a refused folder, in the user's language: the name as JSON text
// and why, such as `"/mnt/x": there is no such folder`.
std::string refusedFolderText(std::string_view name, const FolderRefusal& refusal);

// The sentence every user interface shows for a destination the wizard refused, in the user's
// language: the destination as typed, shown as the interface shows paths, and the wizard's reason
// (English, as the automation interface gets it).
std::string refusedDestination(const std::string& shownDestination, const std::string& reason);

}  // namespace host
