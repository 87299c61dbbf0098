// The installpane program: one subcommand per invocation.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/command_line.h"
#include "host/commands/diagnostics_commands.h"
#include "host/commands/options.h"
#include "host/commands/pane_commands.h"
#include "host/commands/place_command.h"
#include "host/commands/resolve_command.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/output_guard.h"
#include "host/session/program_files.h"

namespace {

using host::kAnyNumber;
using host::noTr;
using host::Option;

// The option lists that the rows below name. facts and display-name take no options, so they have
// no list here and their rows give {}.
constexpr Option kScanOptions[] = {host::kDepth};
constexpr Option kRunOptions[] = {host::kRunTarget, host::kSearchRoot, host::kBundle,
                                  host::kPane,      host::kUi,         host::kLog};
constexpr Option kDemoOptions[] = {host::kKeep, host::kBundle, host::kUi, host::kLog};
constexpr Option kStringsOptions[] = {host::kBundle, host::kPane};
constexpr Option kResolveOptions[] = {host::kVolume, host::kPerson, host::kFormat, host::kPane};
constexpr Option kPlaceOptions[] = {host::kVolume, host::kPerson, host::kInto, host::kPane};

// A new subcommand is one more row. Its options are declared once, in host/commands/options.h: the
// parser, the usage line and the help read them here, the commands their values through them, and
// tests hold the manual and the completion to them.
constexpr host::Subcommand kSubcommands[] = {
    {"facts",
     noTr("why the bundle at each PATH is or is not an installation, as JSON"),
     noTr("For each PATH, one JSON object: whether a bundle opens there, its identifier, version "
          "and package type, its installation folder, and what each rule and test makes of it."),
     {},
     {"PATH...", "PATH", 1, kAnyNumber},
     "installpane facts '/Applications/%@.app'",
     host::factsCommand},
    {"scan",
     noTr("the installation list that the Applications folder scan makes of FOLDER"),
     noTr("One JSON object: FOLDER, the depth, and the installations found, each with its name "
          "and folder."),
     kScanOptions,
     {"FOLDER", "FOLDER", 1, 1},
     "installpane scan /mnt/volume/Applications --depth 2",
     host::scanCommand},
    {"display-name",
     noTr("the display name that follows the NAMEs already listed"),
     noTr("One JSON object: the NAMEs and the display name the next installation gets."),
     {},
     {"[NAME...]", "NAME", 0, kAnyNumber},
     "installpane display-name '%@'",
     host::displayNameCommand},
    {"run",
     noTr("the installer's steps around the pane: introduction, the pane, summary"),
     noTr("Runs the introduction, the pane and a summary; the pane leaves its hand-off link on the "
          "target volume."),
     kRunOptions,
     {},
     "installpane run --target /mnt/volume",
     host::runCommand},
    {"demo",
     noTr("the pane on a demo computer made in a temporary folder for the occasion"),
     noTr("Builds a demo computer in a new temporary folder, runs the pane on it and removes it "
          "again. Without a terminal it takes a short scripted tour."),
     kDemoOptions,
     {},
     "installpane demo --ui terminal",
     host::demoCommand},
    {"strings",
     noTr("the pane's eight texts in the current language, as JSON"),
     noTr("One JSON object of the pane's texts, in the first of the user's languages it has."),
     kStringsOptions,
     {},
     "LANGUAGE=de installpane strings",
     host::stringsCommand},
    {"resolve",
     noTr("whether the hand-off link of a volume can be trusted, and where it leads"),
     noTr("Reads the hand-off link VOL/private/tmp/%s through real folders only and "
          "says whether the rest of the installation can trust it; writes nothing. Exits 0 when "
          "trusted, 1 with the reason in one line on stderr when not."),
     kResolveOptions,
     {},
     "folder=$(installpane resolve --format path --target /mnt/volume)",
     host::resolveCommand},
    {"place",
     noTr("copies files and folders into the folder that resolve trusts, through no link"),
     noTr("Resolves the hand-off link of VOL as installpane resolve does and, only when it is "
          "trusted, copies each SOURCE (a file, or a folder with all it holds) into that folder "
          "through the folder resolve checked. Never follows a link below the folder, refuses one "
          "where it would write, makes missing folders with mode 0755 and replaces each file in "
          "one step. One line per entry placed; exits 1 with the reason in one line on stderr "
          "when anything fails."),
     kPlaceOptions,
     {"SOURCE...", "SOURCE", 1, kAnyNumber},
     "installpane place --target /mnt/volume --into Plug-Ins MyPlugin.pln",
     host::placeCommand},
};

// Compares the whole name, case included: "scan" finds its row, "Scan" and "sca" give nullptr. The
// pointer leads into the constant table, so it stays valid for the whole run.
const host::Subcommand* subcommandNamed(std::string_view name) {
  for (const host::Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == name) return &subcommand;
  }
  return nullptr;
}

// Gives success without looking at the stream's state; main checks standard output once, after
// dispatch has returned, so a failed write still changes the exit status.
int print(std::string_view text) {
  std::cout << text;
  return host::kExitFinished;
}

// Joins the names in table order, as in "facts, scan, display-name", so a new row shows up in the
// error messages by itself.
std::string subcommandNames() {
  std::string names;
  for (const host::Subcommand& subcommand : kSubcommands) {
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

// Serves both a wrong first argument and a wrong name after help, so the two get the same message
// with the list of valid names.
int unknownSubcommand(const std::string& name) {
  return host::fail("", host::fill(host::tr("unknown subcommand %s; subcommands: %s"),
                                   {host::jsonText(name), subcommandNames()}));
}

// Only the frame around the line is translated; the line itself is command syntax and goes in as
// it stands.
int usage(std::string_view line) {
  return host::fail("", host::fill(host::tr("usage: %s"), {line}));
}

// Picks what to run from the first argument and gives the exit status. The words for help and the
// version are compared before the table is searched, so a row named "help" could never be reached.
int dispatch(std::span<const std::string> args) {
  if (args.empty()) {
    return host::fail(
        "", host::fill(host::tr("usage: installpane SUBCOMMAND [ARG...]; subcommands: %s"),
                       {subcommandNames()}));
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    // "installpane help" alone prints the program's help, "installpane help scan" that of scan,
    // and "installpane help scan run" the usage line. The size checks must come before args[1] is
    // read, as it does not exist when help stands alone.
    if (args.size() == 1) return print(host::programHelp(kSubcommands));
    if (args.size() > 2) return usage("installpane help [SUBCOMMAND]");
    const host::Subcommand* named = subcommandNamed(args[1]);
    return named ? print(host::subcommandHelp(*named)) : unknownSubcommand(args[1]);
  }
  if (first == "--version") {
    if (args.size() > 1) return usage("installpane --version");
    // The version is joined to the text at compile time, so INSTALLPANE_VERSION has to be a string
    // literal.
    return print("installpane " INSTALLPANE_VERSION "\n");
  }
  const host::Subcommand* subcommand = subcommandNamed(first);
  if (!subcommand) return unknownSubcommand(first);
  // Asked before the arguments are parsed, so that "installpane scan --help" prints the help
  // instead of failing for want of its required FOLDER. args is not empty here, so subspan(1) is
  // valid; it is an empty span when the subcommand stands alone.
  if (host::asksForHelp(args.subspan(1))) return print(host::subcommandHelp(*subcommand));
  // The command runs only with arguments that parsed; otherwise nothing of it has started when
  // kExitUsage is returned.
  const std::optional<host::Arguments> parsed = host::parseArguments(*subcommand, args.subspan(1));
  return parsed ? subcommand->run(*parsed) : host::kExitUsage;
}

}  // namespace

// Prepares the process, sets the language, runs dispatch and then settles the exit status. The
// language has to be set before dispatch, whose messages go through tr. The two calls ahead of the
// try block are outside its handler, so an exception from them would not become an exit status
// here.
int main(int argc, char** argv) {
  host::reserveStandardDescriptors();
  host::catchInterruptions();
  try {
    host::useLanguage(
        [](const std::string& name) -> std::optional<std::string> {
          // A variable that is set but empty gives an empty string, not nullopt; only an unset one
          // counts as missing.
          const char* value = std::getenv(name.c_str());
          return value ? std::optional<std::string>(value) : std::nullopt;
        },
        host::catalogueFolder(host::programPath()));
    // Drops the program's own name: "installpane scan /mnt" leaves {"scan", "/mnt"}, so args[0] is
    // the subcommand.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = dispatch(args);
    // A signal may also have cut a write short: the signal's status says what happened.
    if (host::interruption() != 0) return status;
    // Looked up again because dispatch gives back only a status. With no arguments, or a first
    // word such as --version that is no row, ran is null and the check gets an empty name.
    const host::Subcommand* ran = args.empty() ? nullptr : subcommandNamed(args[0]);
    // Lost output outweighs the command's own status: even a command that returned success ends
    // with kExitOutputFailed when its output was not written.
    return host::standardOutputWritten(ran ? ran->name : "") ? status : host::kExitOutputFailed;
  } catch (const std::exception& error) {
    // Only running out of memory gets here; it is no usage error.
    return host::fail("", error.what(), host::kExitOutputFailed);
  }
}
