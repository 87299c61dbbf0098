#include "tests/host/installpane_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/lossless_json.h"

namespace host_tests {
namespace {

// A temporary file, removed again when it goes.
class ScratchFile {
 public:
  ScratchFile() {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/installpane-test-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd >= 0) ::close(fd);
  }
  ~ScratchFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

}  // namespace

ProgramRun runInstallpane(const std::vector<std::string>& args, const std::string& input,
                          const std::vector<std::string>& environment) {
  return runProgram(INSTALLPANE_PATH, args, input, environment);
}

ProgramRun runProgram(const std::string& path, const std::vector<std::string>& args,
                      const std::string& input, const std::vector<std::string>& environment) {
  ScratchFile in, out, err;
  std::ofstream(in.path(), std::ios::binary) << input;

  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int fdIn = ::open(in.path().c_str(), O_RDONLY);
    const int fdOut = ::open(out.path().c_str(), O_WRONLY | O_TRUNC);
    const int fdErr = ::open(err.path().c_str(), O_WRONLY | O_TRUNC);
    if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(127);
    ::dup2(fdIn, STDIN_FILENO);
    ::dup2(fdOut, STDOUT_FILENO);
    ::dup2(fdErr, STDERR_FILENO);
    for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.out = out.read();
  run.err = err.read();
  return run;
}

std::vector<nlohmann::ordered_json> answerLines(const std::string& out) {
  std::vector<nlohmann::ordered_json> answers;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    nlohmann::ordered_json answer = test_support::parseLosslessJson(line);
    EXPECT_TRUE(answer.is_object()) << "not a JSON object: " << line;
    answers.push_back(std::move(answer));
  }
  return answers;
}

int automationExitCode(const std::vector<nlohmann::ordered_json>& answers) {
  bool onSummary = false;
  for (const nlohmann::ordered_json& answer : answers) {
    std::istringstream words(answer.value("cmd", ""));
    std::string word, argument;
    words >> word >> argument;
    if (word == "forward" && answer["result"] == true) onSummary = true;
    if (word == "enter" && argument == "back" && answer["ok"] == true) onSummary = false;
  }
  return onSummary ? 0 : 3;
}

}  // namespace host_tests
