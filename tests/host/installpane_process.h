// Runs the installpane program as a user or a script would, with the given standard input.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace host_tests {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// build/installpane with args, its standard input read from input (not a terminal), and the
// environment of the test with the NAME=VALUE entries of environment added.
ProgramRun runInstallpane(const std::vector<std::string>& args, const std::string& input = "",
                          const std::vector<std::string>& environment = {});
// The same with the program at path, such as a copy of installpane somewhere else.
ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& input = "",
                      const std::vector<std::string>& environment = {});

// The JSON object on each line of out; a line that is not one fails the calling test.
std::vector<nlohmann::ordered_json> answerLines(const std::string& out);

// The exit code of an automation run whose input ended after these answers: 0 once the pane let a
// forward through, whatever came after, 3 when the input ended before that.
int automationExitCode(const std::vector<nlohmann::ordered_json>& answers);

}  // namespace host_tests
