// The subcommands of installpane, each with its options declared once: the parser, the usage line,
// installpane --help, installpane help NAME and NAME --help all read the same table.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

struct Option {
  std::string_view name;   // "--target"
  std::string_view value;  // as the usage line names it ("DIR", "json|path"); empty for a flag
  const char* help;        // English, marked with noTr(); translated when shown
  bool repeats = false;
};

// What a subcommand takes besides its options; "--" ends the options for every subcommand.
struct Operands {
  std::string_view usage;  // "PATH...", "[NAME...]"; empty for none
  std::string_view noun;   // "PATH": what an argument after "--" is
  std::size_t least = 0;
  std::size_t most = 0;
};
inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

// A command line taken apart by its subcommand's table.
struct Arguments {
  std::vector<std::pair<std::string_view, std::string>> given;  // option name and value, in order
  std::vector<std::string> operands;

  bool has(std::string_view option) const;
  // The value of an option the table does not repeat; none when it was not given.
  std::optional<std::string> value(std::string_view option) const;
  std::vector<std::string> values(std::string_view option) const;
};

struct Subcommand {
  std::string_view name;
  const char* summary;      // one line, marked with noTr()
  const char* description;  // one paragraph, marked with noTr(); %s is the pane's class name
  std::span<const Option> options;
  Operands operands;
  std::string_view example;  // a command line, shown as it stands but for %@, the display name
  int (*run)(const Arguments& args);
};

// "usage: installpane NAME [--option VALUE]... [--] OPERANDS", untranslated but for "usage:",
// broken before an option where it would pass width columns.
std::string usageLine(const Subcommand& subcommand, std::size_t width = 100);

// installpane help NAME: the usage line, what it does, its options and an example.
std::string subcommandHelp(const Subcommand& subcommand);

// installpane --help: the usage, every subcommand with its summary, and the exit statuses.
std::string programHelp(std::span<const Subcommand> subcommands);

// Whether args, the arguments after a subcommand's name, ask for its help: --help or -h before any
// "--", after which arguments are taken as they stand.
bool asksForHelp(std::span<const std::string> args);

// args taken apart by the subcommand's table: an option's value is the next argument whatever it
// starts with (so that "--log -" and a folder named "-x" work), and after "--" every argument is an
// operand. None, after the one line of a usage error, for an unknown option, a missing or empty
// value, an option given twice that does not repeat, or too few or too many operands.
std::optional<Arguments> parseArguments(const Subcommand& subcommand,
                                        std::span<const std::string> args);

}  // namespace host
