// The command line of installpane run and installpane demo.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/commands/command_line.h"
#include "host/commands/user_interfaces.h"
#include "host/session/log_file.h"
#include "host/session/session_options.h"

namespace host {

struct RunOptions {
  SessionOptions host;
  const UiEntry* ui = nullptr;  // never none once parsed
  bool keep = false;
  // --log FILE or "-": where the system log's lines go; none for the interface's own choice.
  std::optional<std::string> log;
};

// The options of args, which the table of run or demo let through; none, after the one line of
// the usage error, for a value that is wrong. --ui defaults to terminal when standard input is a
// terminal and to script otherwise; --search-root to "/"; the pane to the program's own.
std::optional<RunOptions> parseRunOptions(std::string_view command, const Arguments& args);

// Where the system log's lines of the run go, told to options.host: --log's choice, else a file
// when the wizard is to run at a terminal (it refuses to run without one), else standard error.
std::unique_ptr<RunLog> openRunLog(RunOptions& options, std::ostream& err);

}  // namespace host
