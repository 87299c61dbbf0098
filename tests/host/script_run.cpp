/*
 * Feeds installpane run a script of commands on its standard input and turns the output lines into
 * JSON answers that tests can index by command; the pane's own texts come from a separate strings
 * run.
 */
#include "tests/host/script_run.h"

namespace host_tests {

std::vector<Answer> ScriptRun::run(const std::vector<std::string>& commands,
                                   const std::vector<std::string>& moreArgs) const {
  std::vector<std::string> args{"run",    "--ui",          "script",    "--target",
                                volume(), "--search-root", searchRoot()};
  args.insert(args.end(), moreArgs.begin(), moreArgs.end());
  std::string input;
  std::size_t asked = 0;
  for (const std::string& command : commands) {
    input += command + "\n";
    if (command.find_first_not_of(" \t") != std::string::npos) ++asked;
  }
  const ProgramRun ran = runInstallpane(args, input);
  std::vector<Answer> answers = answerLines(ran.out);
  EXPECT_EQ(ran.exitCode, automationExitCode(answers)) << ran.err;
  EXPECT_EQ(answers.size(), asked) << ran.out;
  // Padding with null answers, or dropping extra ones, keeps indexing by command in bounds even
  // after the count above has failed.
  answers.resize(asked);
  return answers;
}

std::string paneText(const std::string& key) {
  // Run once per test process. Anything but a single line becomes an empty object, since value()
  // throws on JSON that is not one.
  static const Answer texts = [] {
    const ProgramRun ran = runInstallpane({"strings"});
    const std::vector<Answer> lines = answerLines(ran.out);
    return lines.size() == 1 ? lines[0] : Answer::object();
  }();
  return texts.value(key, "");
}

Answer paneAlert(const std::string& titleKey, const std::string& messageKey) {
  return {{"title", paneText(titleKey)}, {"message", paneText(messageKey)}, {"buttons", 1}};
}

}  // namespace host_tests
