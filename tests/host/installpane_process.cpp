/*
 * Runs a program to its end with given arguments, input and environment, and reads its output as
 * one JSON answer per line. The installpane runner only fills in the path for the general one. The
 * exit code a scripted run should give is worked out from those same answers, so a test can
 * compare the two.
 */
#include "tests/host/installpane_process.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/lossless_json.h"
#include "tests/support/process_run.h"

namespace host_tests {

ProgramRun runInstallpane(const std::vector<std::string>& args, const std::string& input,
                          const std::vector<std::string>& environment) {
  return runProgram(INSTALLPANE_PATH, args, input, environment);
}

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& input, const std::vector<std::string>& environment) {
  const process_run::Result ran = process_run::run(
      path, args,
      process_run::Options().withInput(process_run::Input::bytes(input)).withSet(environment));
  // A timeout is recorded as a failure without stopping, so the caller still receives whatever was
  // written.
  EXPECT_FALSE(ran.timedOut) << path << " did not end in time";
  return {ran.exitCode, ran.out, ran.err};
}

std::vector<nlohmann::ordered_json> answerLines(const std::string& out) {
  std::vector<nlohmann::ordered_json> answers;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    nlohmann::ordered_json answer = test_support::parseLosslessJson(line);
    EXPECT_TRUE(answer.is_object()) << "not a JSON object: " << line;
    // Kept even when the check above fails, so answers stay in step with the commands.
    answers.push_back(std::move(answer));
  }
  return answers;
}

int automationExitCode(const std::vector<nlohmann::ordered_json>& answers) {
  // A hand-off stands once made, whatever steps are taken after it.
  for (const nlohmann::ordered_json& answer : answers) {
    // Only the first word counts, so a command's arguments do not matter.
    std::istringstream words(answer.value("cmd", ""));
    std::string word;
    words >> word;
    if (word == "forward" && answer["result"] == true) return 0;
  }
  // Also the result for no answers at all, or when every forward was refused.
  return 3;
}

}  // namespace host_tests
