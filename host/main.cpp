// The installpane program: one subcommand per invocation.
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/diagnostics_commands.h"
#include "host/messages.h"
#include "host/pane_commands.h"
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
};

std::string subcommandNames() {
  std::string names;
  for (const Subcommand& subcommand : kSubcommands) {
    if (!names.empty()) names += ", ";
    names += subcommand.name;
  }
  return names;
}

std::string programPath() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "installpane";
}

}  // namespace

int main(int argc, char** argv) {
  try {
    host::useLanguage(
        [](const std::string& name) -> std::optional<std::string> {
          const char* value = std::getenv(name.c_str());
          return value ? std::optional<std::string>(value) : std::nullopt;
        },
        host::catalogueFolder(programPath()));
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
      return host::usageError(
          host::fill(host::tr("usage: installpane SUBCOMMAND [ARG...]; subcommands: %s"),
                     {subcommandNames()}));
    }
    for (const Subcommand& subcommand : kSubcommands) {
      if (args[0] == subcommand.name) return subcommand.run(std::span(args).subspan(1));
    }
    return host::usageError("installpane: " +
                            host::fill(host::tr("unknown subcommand %s; subcommands: %s"),
                                       {host::jsonText(args[0]), subcommandNames()}));
  } catch (const std::exception& error) {
    // Only running out of memory gets here; it is no usage error.
    std::cerr << "installpane: " << error.what() << '\n';
    return 1;
  }
}
