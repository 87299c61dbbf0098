/*
 * Lays out the program's help from the subcommand table and tells a request for help from a run.
 */
#include "host/commands/help.h"

#include <algorithm>

namespace host {

std::string programHelp(std::span<const Subcommand> subcommands) {
  std::string text =
      "usage: installpane SUBCOMMAND [ARG...]\n"
      "       installpane help SUBCOMMAND, or installpane SUBCOMMAND --help\n"
      "       installpane --version\n"
      "\n"
      "Subcommands:\n";
  std::size_t width = 0;
  // The longest name sets the column: with names of 4 and 12 characters, the padding is 10 and 2
  // spaces. Since width is at least every name's size, the subtraction below cannot wrap.
  for (const Subcommand& subcommand : subcommands) width = std::max(width, subcommand.name.size());
  for (const Subcommand& subcommand : subcommands) {
    text += "  ";
    text += subcommand.name;
    text.append(width + 2 - subcommand.name.size(), ' ');
    text += subcommand.summary;
    text += '\n';
  }
  text +=
      "\n"
      "Exit status: 0 finished, 1 output not written, 2 usage error, 3 cancelled by the user,\n"
      "128+N ended by signal N (130: interrupted). See installpane(1).\n";
  return text;
}

bool asksForHelp(std::span<const std::string> args) {
  // The table is not consulted, so -h counts even where it stands as an option's value.
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

}  // namespace host
