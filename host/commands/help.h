// The subcommands of installpane and the help they give: installpane --help lists them one line
// each, installpane help NAME and installpane NAME --help show one in full.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

struct Subcommand {
  std::string_view name;
  std::string_view summary;  // one line
  std::string_view usage;    // the usage line, then what it does, its options and an example
  int (*run)(std::span<const std::string> args);
};

// installpane --help: the usage, every subcommand with its summary, and the exit statuses.
std::string programHelp(std::span<const Subcommand> subcommands);

// Whether args, the arguments after a subcommand's name, ask for its help: --help or -h before any
// "--", after which arguments are taken as they stand.
bool asksForHelp(std::span<const std::string> args);

}  // namespace host
