// The installpane program: one subcommand per invocation.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/diagnostics_commands.h"
#include "host/commands/help.h"
#include "host/commands/pane_commands.h"
#include "host/commands/place_command.h"
#include "host/commands/resolve_command.h"
#include "host/commands/usage_error.h"
#include "host/session/exit_status.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/output_guard.h"
#include "host/session/program_files.h"

namespace {

// A new subcommand is one more row: its name, one line for installpane --help, and its usage.
constexpr host::Subcommand kSubcommands[] = {
    {"facts", "why the bundle at each PATH is or is not an installation, as JSON",
     "usage: installpane facts [--] PATH...\n"
     "For each PATH, one JSON object: whether a bundle opens there, its identifier, version and\n"
     "package type, its installation folder, and what each rule and test makes of it.\n"
     "  --  what follows is a PATH even when it starts with -\n"
     "example: installpane facts /Applications/InDesign.app\n",
     host::factsCommand},
    {"scan", "the installation list that the Applications folder scan makes of FOLDER",
     "usage: installpane scan [--depth N] [--] FOLDER\n"
     "One JSON object: FOLDER, the depth, and the installations found, each with its name and\n"
     "folder.\n"
     "  --depth N  how many levels of matching plain folders are searched (default 1)\n"
     "  --         what follows is FOLDER even when it starts with -\n"
     "example: installpane scan /mnt/volume/Applications --depth 2\n",
     host::scanCommand},
    {"display-name", "the display name that follows the NAMEs already listed",
     "usage: installpane display-name [--] [NAME...]\n"
     "One JSON object: the NAMEs and the display name the next installation gets.\n"
     "  --  what follows is a NAME even when it starts with -\n"
     "example: installpane display-name 'InDesign CC 2014'\n",
     host::displayNameCommand},
    {"run", "the installer's steps around the pane: introduction, the pane, summary",
     "usage: installpane run [--target DIR] [--search-root DIR]... [--bundle PATH]\n"
     "                       [--ui terminal|script|gui] [--log FILE|-]\n"
     "Runs the introduction, the pane and a summary; the pane leaves its hand-off link on the\n"
     "target volume.\n"
     "  --target DIR       the target volume (none when omitted)\n"
     "  --search-root DIR  where the search for installed copies looks (default /); repeatable\n"
     "  --bundle PATH      the pane bundle (default: the one that comes with installpane)\n"
     "  --ui NAME          terminal (the default on a terminal), script (the default otherwise:\n"
     "                     one command per line in, one JSON answer per line out), gui (a window)\n"
     "  --log FILE         append the system log's lines to FILE, or to standard error for -\n"
     "                     (default: the terminal's in "
     "$XDG_STATE_HOME/installpane/installpane.log,\n"
     "                     the others' on standard error)\n"
     "example: installpane run --target /mnt/volume\n",
     host::runCommand},
    {"demo", "the pane on a demo computer made in a temporary folder for the occasion",
     "usage: installpane demo [--keep] [--bundle PATH] [--ui terminal|script|gui] [--log FILE|-]\n"
     "Builds a demo computer in a new temporary folder, runs the pane on it and removes it again.\n"
     "Without a terminal it takes a short scripted tour.\n"
     "  --keep         keep the demo computer afterwards, and say where it is\n"
     "  --bundle PATH  the pane bundle (default: the one that comes with installpane)\n"
     "  --ui NAME      as for installpane run\n"
     "  --log FILE     as for installpane run\n"
     "example: installpane demo --ui terminal\n",
     host::demoCommand},
    {"strings", "the pane's eight texts in the current language, as JSON",
     "usage: installpane strings [--bundle PATH]\n"
     "One JSON object of the pane's texts, in the first of the user's languages it has.\n"
     "  --bundle PATH  the pane bundle (default: the one that comes with installpane)\n"
     "example: LANGUAGE=de installpane strings\n",
     host::stringsCommand},
    {"resolve", "whether the hand-off link of a volume can be trusted, and where it leads",
     "usage: installpane resolve [--target VOL] [--format json|path]\n"
     "Reads the hand-off link VOL/private/tmp/InDesignCC2014 through real folders only and says\n"
     "whether the rest of the installation can trust it; writes nothing. Exits 0 when trusted, 1\n"
     "with the reason in one line on stderr when not.\n"
     "  --target VOL   the volume (default: the root volume)\n"
     "  --format json  one JSON object: link, folder, trusted, reason, installation (the default)\n"
     "  --format path  the trusted folder alone on one line, for a shell script\n"
     "example: folder=$(installpane resolve --format path --target /mnt/volume)\n",
     host::resolveCommand},
    {"place", "copies files and folders into the folder that resolve trusts, through no link",
     "usage: installpane place [--target VOL] [--into SUBFOLDER] [--] SOURCE...\n"
     "Resolves the hand-off link of VOL as installpane resolve does and, only when it is trusted,\n"
     "copies each SOURCE (a file, or a folder with all it holds) into that folder through the\n"
     "folder resolve checked. Never follows a link below the folder, refuses one where it would\n"
     "write, makes missing folders with mode 0755 and replaces each file in one step. One line\n"
     "per entry placed; exits 1 with the reason in one line on stderr when anything fails.\n"
     "  --target VOL        the volume (default: the root volume)\n"
     "  --into SUBFOLDER    a folder below the trusted one to copy into, made as needed\n"
     "  --                  what follows is a SOURCE even when it starts with -\n"
     "example: installpane place --target /mnt/volume --into Plug-Ins MyPlugin.pln\n",
     host::placeCommand},
};

const host::Subcommand* subcommandNamed(std::string_view name) {
  for (const host::Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == name) return &subcommand;
  }
  return nullptr;
}

int print(std::string_view text) {
  std::cout << text;
  return host::kExitFinished;
}

std::string subcommandNames() {
  std::string names;
  for (const host::Subcommand& subcommand : kSubcommands) {
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

int unknownSubcommand(const std::string& name) {
  return host::usageError("installpane: " +
                          host::fill(host::tr("unknown subcommand %s; subcommands: %s"),
                                     {host::jsonText(name), subcommandNames()}));
}

int dispatch(std::span<const std::string> args) {
  if (args.empty()) {
    return host::usageError(host::fill(
        host::tr("usage: installpane SUBCOMMAND [ARG...]; subcommands: %s"), {subcommandNames()}));
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    if (args.size() == 1) return print(host::programHelp(kSubcommands));
    if (args.size() > 2) return host::usageError("usage: installpane help [SUBCOMMAND]");
    const host::Subcommand* named = subcommandNamed(args[1]);
    return named ? print(named->usage) : unknownSubcommand(args[1]);
  }
  if (first == "--version") {
    if (args.size() > 1) return host::usageError("usage: installpane --version");
    return print("installpane " INSTALLPANE_VERSION "\n");
  }
  const host::Subcommand* subcommand = subcommandNamed(first);
  if (!subcommand) return unknownSubcommand(first);
  if (host::asksForHelp(args.subspan(1))) return print(subcommand->usage);
  return subcommand->run(args.subspan(1));
}

}  // namespace

int main(int argc, char** argv) {
  host::reserveStandardDescriptors();
  host::catchInterruptions();
  try {
    host::useLanguage(
        [](const std::string& name) -> std::optional<std::string> {
          const char* value = std::getenv(name.c_str());
          return value ? std::optional<std::string>(value) : std::nullopt;
        },
        host::catalogueFolder(host::programPath()));
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = dispatch(args);
    // A signal may also have cut a write short: the signal's status says what happened.
    if (host::interruption() != 0) return status;
    return host::standardOutputWritten() ? status : host::kExitOutputFailed;
  } catch (const std::exception& error) {
    // Only running out of memory gets here; it is no usage error.
    std::cerr << "installpane: " << error.what() << '\n';
    return 1;
  }
}
