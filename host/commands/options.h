// The options of the subcommands, each declared once: main.cpp's tables list them, and each
// command reads its values back through them.
#pragma once

#include <cstdint>
#include <limits>

#include "host/commands/command_line.h"
#include "host/session/messages.h"

namespace host {

// A relative path that stays below the folder it starts in: no "." or "..", not absolute.
std::optional<std::string> folderBelowRefusal(std::string_view value);
// The class of a pane that comes with the program; the refusal names those that do.
std::optional<std::string> paneRefusal(std::string_view value);

inline constexpr TextOption kRunTarget{"--target", "DIR",
                                       noTr("the target volume (none when omitted)")};
inline constexpr TextOption kVolume{"--target", "VOL",
                                    noTr("the volume (default: the root volume)")};
inline constexpr TextOption kSearchRoot{
    "--search-root", "DIR", noTr("where the search for installed copies looks (default /)"), true};
inline constexpr TextOption kBundle{
    "--bundle", "PATH", noTr("the pane bundle (default: the one that comes with installpane)")};
inline constexpr TextOption kPane{
    "--pane", "NAME",
    noTr("one of the panes that come with installpane, by its class name, which also names its "
         "hand-off link (default: installpane's own)"),
    false, paneRefusal};
inline constexpr ChoiceOption kUi{
    "--ui", "terminal|script|gui",
    noTr("terminal (the default on a terminal), script (the default otherwise: one "
         "command per line in, one JSON answer per line out), gui (a window)"),
    noTr("no user interface called %s")};
inline constexpr TextOption kLog{
    "--log", "FILE|-",
    noTr("append the system log's lines to FILE, or to standard error for - "
         "(default: the terminal's in $XDG_STATE_HOME/installpane/installpane.log, "
         "the others' on standard error)")};
inline constexpr Flag kKeep{"--keep",
                            noTr("keep the demo computer afterwards, and say where it is")};
// A negative depth would search as 0 does: on the command line it is a mistake to point out.
inline constexpr NumberOption kDepth{
    "--depth",
    "N",
    noTr("how many levels of matching plain folders are searched (default 1)"),
    0,
    std::numeric_limits<std::int32_t>::max(),
    noTr("--depth takes a whole number from 0 to 2147483647, not %s")};
inline constexpr TextOption kPerson{
    "--user", "NAME|UID",
    noTr("the person who ran the wizard, for root: their hand-off and folders are trusted too, "
         "and what goes into their folders is written as them")};
inline constexpr ChoiceOption kFormat{
    "--format", "json|path",
    noTr("json: one JSON object of link, folder, trusted, reason and installation (the default); "
         "path: the trusted folder alone on one line, for a shell script"),
    noTr("--format takes json or path, not %s")};
inline constexpr TextOption kInto{
    "--into", "SUBFOLDER", noTr("a folder below the trusted one to copy into, made as needed"),
    false, folderBelowRefusal};

}  // namespace host
