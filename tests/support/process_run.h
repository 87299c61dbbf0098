// Runs a program, or a piece of the test in a forked child, as a user or a script would: standard
// output and error read together so that neither can fill up and stall the child, within a time
// after which the child is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace process_run {

// The user and group "nobody" on Debian.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// What the child reads as its standard input.
struct Input {
  enum class Kind { kText, kFile, kClosed } kind = Kind::kText;
  std::string text;  // the bytes, or the file's path

  static Input bytes(std::string text) { return {Kind::kText, std::move(text)}; }
  static Input file(std::string path) { return {Kind::kFile, std::move(path)}; }
  static Input closed() { return {Kind::kClosed, {}}; }
};

// A signal sent to the child once its output (standard output or error) holds `once`, or from the
// start when `once` is empty, and `after` more time has passed.
struct Signal {
  Signal(int number, std::chrono::milliseconds after, std::string once = {},
         std::function<void(const std::string&, const std::string&)> seen = {})
      : number(number), after(after), once(std::move(once)), seen(std::move(seen)) {}

  int number = 0;
  std::chrono::milliseconds after{0};
  std::string once;
  // Called when the wait for `after` begins, with what the child wrote so far, while it runs.
  std::function<void(const std::string& out, const std::string& err)> seen;
};

struct Options {
  Input input;
  std::vector<std::string> setEnvironment;    // NAME=VALUE, over the test's own
  std::vector<std::string> unsetEnvironment;  // NAME, taken away
  std::string workingFolder;                  // the test's own when empty
  std::chrono::milliseconds limit{std::chrono::seconds(60)};
  std::optional<Signal> signal;
  std::optional<uid_t> user;      // runs as this user in the group "nogroup", for good
  bool errorsIntoOutput = false;  // standard error goes where standard output goes, as 2>&1

  Options& withInput(Input value) { return input = std::move(value), *this; }
  Options& withSet(std::vector<std::string> value) {
    return setEnvironment = std::move(value), *this;
  }
  Options& withUnset(std::vector<std::string> value) {
    return unsetEnvironment = std::move(value), *this;
  }
  Options& withFolder(std::string value) { return workingFolder = std::move(value), *this; }
  Options& withLimit(std::chrono::milliseconds value) { return limit = value, *this; }
  Options& withSignal(Signal value) { return signal = std::move(value), *this; }
  Options& withUser(std::optional<uid_t> value) { return user = value, *this; }
  Options& withErrorsIntoOutput() { return errorsIntoOutput = true, *this; }
};

struct Result {
  int exitCode = -1;      // when it exited; -1 otherwise
  int signal = 0;         // the signal that ended it, 0 when it exited
  bool timedOut = false;  // killed at the limit
  std::string out;
  std::string err;
  std::chrono::milliseconds took{0};
  std::string failure;  // why the child could not be started, in the test's words
};

// Runs the program at path with args (argv[0] is path).
Result run(const std::string& path, const std::vector<std::string>& args,
           const Options& options = {});

// Calls body in a forked child, which ends with status 0 when body returns and 124 when it throws.
// The test process must have no other threads, for a forked copy of them would not run.
Result runInChild(const std::function<void()>& body, const Options& options = {});

// The words for how the child ended, for a test's failure message: "exit 3", "signal 9", "killed
// after the limit of 5000 ms".
std::string describe(const Result& result);

}  // namespace process_run
