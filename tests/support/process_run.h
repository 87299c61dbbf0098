// Runs a program, or a piece of the test in a forked child, as a user or a script would: standard
// output and error read together so that neither can fill up and stall the child, within a time
// after which the child is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace process_run {

// The user and group "nobody" on Debian.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

// What the child reads as its standard input.
struct Input {
  enum class Kind { kText, kFile, kClosed, kMade } kind = Kind::kText;
  std::string text;  // the bytes, or the file's path
  // kMade: the next piece of the input, asked for once the one before went in; empty at its end.
  // Nothing is made before the child needs it, so that a long input costs no memory up front.
  // A piece is copied before the next is asked for, so a maker may hand out the same bytes each
  // time: a child's peak memory counts what the test held when it forked, which new pieces each
  // time would grow under a sanitizer.
  std::function<std::string_view()> next;
  // After its bytes the input stays open until the child ends, for a child that must not see it
  // end (one that is to be interrupted while it waits for more).
  bool heldOpen = false;

  static Input bytes(std::string text) { return {Kind::kText, std::move(text), {}}; }
  static Input file(std::string path) { return {Kind::kFile, std::move(path), {}}; }
  static Input closed() { return {Kind::kClosed, {}, {}}; }
  static Input made(std::function<std::string_view()> next) {
    return {Kind::kMade, {}, std::move(next)};
  }
  Input keptOpen() const {
    Input open = *this;
    open.heldOpen = true;
    return open;
  }
};

// Where the child's standard output goes: a pipe the test reads, an existing file (such as
// /dev/full), or nowhere, closed.
struct Output {
  enum class Kind { kPipe, kFile, kClosed } kind = Kind::kPipe;
  std::string path;

  static Output pipe() { return {}; }
  static Output file(std::string path) { return {Kind::kFile, std::move(path)}; }
  static Output closed() { return {Kind::kClosed, {}}; }
};

// A signal sent to the child once its output (standard output or error) holds `once`, or from the
// start when `once` is empty, and `after` more time has passed; then those of a burst, if any.
struct Signal {
  Signal(int number, std::chrono::milliseconds after, std::string once = {},
         std::function<void(const std::string&, const std::string&)> seen = {})
      : number(number), after(after), once(std::move(once)), seen(std::move(seen)) {}

  int number = 0;
  std::chrono::milliseconds after{0};
  std::string once;
  // Called when the wait for `after` begins, with what the child wrote so far, while it runs.
  std::function<void(const std::string& out, const std::string& err)> seen;
  // Further signals, each sent its gap after the one before, as long as the child runs.
  std::vector<std::pair<int, std::chrono::milliseconds>> burst;

  Signal& then(int next, std::chrono::milliseconds gap) {
    burst.emplace_back(next, gap);
    return *this;
  }
};

struct Options {
  Input input;
  Output output;
  // Standard output is read up to this many bytes and then closed, as `head -c` does.
  std::optional<std::size_t> outputUpTo;
  std::vector<std::string> setEnvironment;    // NAME=VALUE, over the test's own
  std::vector<std::string> unsetEnvironment;  // NAME, taken away
  std::string workingFolder;                  // the test's own when empty
  // How long the child may take to end: from its start for run, from the call for
  // Session::finish.
  std::chrono::milliseconds limit{std::chrono::seconds(60)};
  std::optional<Signal> signal;
  std::optional<uid_t> user;      // runs as this user in the group "nogroup", for good
  bool errorsIntoOutput = false;  // standard error goes where standard output goes, as 2>&1

  Options& withInput(Input value) { return input = std::move(value), *this; }
  Options& withOutput(Output value) { return output = std::move(value), *this; }
  Options& withOutputUpTo(std::size_t bytes) { return outputUpTo = bytes, *this; }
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
  long peakKiB = 0;     // the most memory the child held at once, as the kernel counts it
  std::string failure;  // why the child could not be started, in the test's words
};

// Runs the program at path with args (argv[0] is path).
Result run(const std::string& path, const std::vector<std::string>& args,
           const Options& options = {});

// Calls body in a forked child, which ends with status 0 when body returns and 124 when it throws.
// The test process must have no other threads, for a forked copy of them would not run.
Result runInChild(const std::function<void()>& body, const Options& options = {});

// A child that runs while the test goes on: a conversation (write a line, read the answer) or
// something in the background that the test ends later. Whenever the session waits, both outputs
// are read, so that neither can fill up. Its input stays open until finish; destroying the session
// kills the child and what it started.
class Session {
 public:
  Session(const std::string& path, const std::vector<std::string>& args,
          const Options& options = {});
  // body in a forked child, as runInChild runs it.
  static Session inChild(const std::function<void()>& body, const Options& options = {});
  Session(Session&&) noexcept;
  Session& operator=(Session&&) = delete;
  ~Session();

  // Why the child could not be started; empty when it runs.
  const std::string& failure() const;
  pid_t pid() const;

  // Writes text to the child's input; false unless all of it went within the time given.
  bool send(const std::string& text, std::chrono::milliseconds within = std::chrono::seconds(5));
  // The next line the child writes to its standard output, without its newline; none when the
  // child ends or the time given passes before the line is whole.
  std::optional<std::string> nextLine(std::chrono::milliseconds within = std::chrono::seconds(5));
  // Whether the child has not ended yet.
  bool running();
  // What the child wrote so far.
  const std::string& out() const;
  const std::string& err() const;

  // Ends the input and waits for the child to end, within the limit of the options.
  Result finish();
  // Kills the child and what it started now.
  Result stop();

 private:
  struct State;
  explicit Session(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Waits for a child the test started itself (on a terminal, say) to end, within limit; kills it
// and its process group at the limit.
Result awaitEnd(pid_t child, std::chrono::milliseconds limit);

// Gives this process up to user, in the group "nogroup" with no other groups, for good. False when
// that fails. Only calls that are safe between fork and exec.
bool becomeUser(uid_t user);

// Whether user may run the program at path: not when the build lies in a folder only its owner may
// enter (a clone in /root, or in a 0700 folder), which a test running a program as nobody must
// skip.
bool runnableBy(const std::string& path, uid_t user);

// The words for how the child ended, for a test's failure message: "exit 3", "signal 9", "killed
// after the limit of 5000 ms".
std::string describe(const Result& result);

}  // namespace process_run
