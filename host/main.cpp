// The installpane program: one subcommand per invocation.
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/diagnostics_commands.h"
#include "host/pane_commands.h"
#include "host/resolve_command.h"
#include "host/usage.h"

namespace {

struct Subcommand {
  std::string_view name;
  int (*run)(std::span<const std::string> args);
};

// A new subcommand is one more row.
constexpr Subcommand kSubcommands[] = {
    {"facts", host::factsCommand},
    {"scan", host::scanCommand},
    {"display-name", host::displayNameCommand},
    {"run", host::runCommand},
    {"demo", host::demoCommand},
    {"strings", host::stringsCommand},
    {"resolve", host::resolveCommand},
};

std::string subcommandNames() {
  std::string names;
  for (const Subcommand& subcommand : kSubcommands) {
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
      return host::usageError("usage: installpane SUBCOMMAND [ARG...]; subcommands: " +
                              subcommandNames());
    }
    for (const Subcommand& subcommand : kSubcommands) {
      if (args[0] == subcommand.name) return subcommand.run(std::span(args).subspan(1));
    }
    return host::usageError("installpane: unknown subcommand " + host::jsonText(args[0]) +
                            "; subcommands: " + subcommandNames());
  } catch (const std::exception& error) {
    // Only running out of memory gets here; it is no usage error.
    std::cerr << "installpane: " << error.what() << '\n';
    return 1;
  }
}
