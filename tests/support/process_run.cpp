#include "tests/support/process_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace process_run {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the child runs once its descriptors, folder and user are set.
using Body = std::function<void(char** envp)>;

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The test's environment without what the options take away or set, then what they set.
std::vector<std::string> environmentFor(const Options& options) {
  std::vector<std::string> names = options.unsetEnvironment;
  for (const std::string& entry : options.setEnvironment) names.push_back(nameOf(entry));
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::find(names.begin(), names.end(), nameOf(*entry)) == names.end()) {
      entries.emplace_back(*entry);
    }
  }
  entries.insert(entries.end(), options.setEnvironment.begin(), options.setEnvironment.end());
  return entries;
}

void closeBoth(int fds[2]) {
  for (int k = 0; k < 2; ++k) {
    if (fds[k] >= 0) ::close(fds[k]);
    fds[k] = -1;
  }
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void becomeChild(const Options& options, int in[2], int out[2], int err[2],
                              char** envp, const Body& body) {
  ::setpgid(0, 0);
  // An ignored SIGPIPE would be inherited through exec and change how the program fails.
  ::signal(SIGPIPE, SIG_DFL);
  if (options.input.kind == Input::Kind::kText) {
    ::dup2(in[0], STDIN_FILENO);
  } else if (options.input.kind == Input::Kind::kFile) {
    const int fd = ::open(options.input.text.c_str(), O_RDONLY);
    if (fd < 0) ::_exit(127);
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  } else {
    ::close(STDIN_FILENO);
  }
  ::dup2(out[1], STDOUT_FILENO);
  ::dup2(options.errorsIntoOutput ? out[1] : err[1], STDERR_FILENO);
  for (int* fds : {in, out, err}) {
    for (int k = 0; k < 2; ++k) {
      if (fds[k] > STDERR_FILENO) ::close(fds[k]);
    }
  }
  if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) ::_exit(127);
  if (options.user &&
      (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
       ::setresuid(*options.user, *options.user, *options.user) != 0 ||
       ::geteuid() != *options.user)) {
    ::_exit(125);
  }
  body(envp);
  ::_exit(127);
}

// Feeds the input, reads both outputs as they come, sends the signal when it is due and kills the
// child, with what it started, at the limit.
class Watch {
 public:
  Watch(const Options& options, pid_t child, int in, int out, int err)
      : options_(options), child_(child), in_(in), out_(out), err_(err) {}

  Result run() {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + options_.limit;
    int status = 0;
    bool reaped = false;
    while (!reaped) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline) {
        result_.timedOut = true;
        ::kill(-child_, SIGKILL);
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      milliseconds wait =
          std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1);
      if (const std::optional<Clock::time_point> due = signalDue(now)) {
        if (*due <= now) {
          ::kill(child_, options_.signal->number);
          signalSent_ = true;
        } else {
          wait = std::min(wait,
                          std::chrono::duration_cast<milliseconds>(*due - now) + milliseconds(1));
        }
      }
      if (out_ < 0 && err_ < 0) {
        // Both outputs closed; the child may still be on its way out, or may go on without them.
        const pid_t got = ::waitpid(child_, &status, WNOHANG);
        reaped = got == child_ || (got < 0 && errno != EINTR);
        if (!reaped) ::poll(nullptr, 0, static_cast<int>(std::min(wait, milliseconds(5)).count()));
        continue;
      }
      transfer(wait);
    }
    for (int* fd : {&in_, &out_, &err_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
    result_.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    if (!result_.timedOut && WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
    return std::move(result_);
  }

 private:
  // When the signal is to go, once the output it waits for came; nothing once it went.
  std::optional<Clock::time_point> signalDue(Clock::time_point now) {
    if (!options_.signal || signalSent_) return std::nullopt;
    if (!armedAt_) {
      const std::string& once = options_.signal->once;
      if (!once.empty() && result_.out.find(once) == std::string::npos &&
          result_.err.find(once) == std::string::npos) {
        return std::nullopt;
      }
      armedAt_ = now;
      if (options_.signal->seen) options_.signal->seen(result_.out, result_.err);
    }
    return *armedAt_ + options_.signal->after;
  }

  void transfer(milliseconds wait) {
    std::vector<pollfd> ready;
    if (in_ >= 0) ready.push_back({in_, POLLOUT, 0});
    if (out_ >= 0) ready.push_back({out_, POLLIN, 0});
    if (err_ >= 0) ready.push_back({err_, POLLIN, 0});
    if (::poll(ready.data(), ready.size(), static_cast<int>(wait.count())) <= 0) return;
    for (const pollfd& one : ready) {
      if (one.revents == 0) continue;
      if (one.fd == in_) {
        feed();
      } else {
        drain(one.fd == out_ ? out_ : err_, one.fd == out_ ? result_.out : result_.err);
      }
    }
  }

  void feed() {
    const std::string& text = options_.input.text;
    const ssize_t put = ::write(in_, text.data() + fed_, text.size() - fed_);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (put > 0) fed_ += static_cast<std::size_t>(put);
    // All of it went, or the child will read no more (EPIPE): its input ends.
    if (put <= 0 || fed_ == text.size()) {
      ::close(in_);
      in_ = -1;
    }
  }

  static void drain(int& fd, std::string& into) {
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      return;
    }
    ::close(fd);
    fd = -1;
  }

  const Options& options_;
  const pid_t child_;
  int in_, out_, err_;
  std::size_t fed_ = 0;
  bool signalSent_ = false;
  std::optional<Clock::time_point> armedAt_;
  Result result_;
};

Result start(const Options& options, const Body& body) {
  std::vector<std::string> environment = environmentFor(options);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  Result failed;
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    failed.failure = std::string("no pipe: ") + std::strerror(errno);
    for (int* fds : {in, out, err}) closeBoth(fds);
    return failed;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    failed.failure = std::string("no fork: ") + std::strerror(errno);
    for (int* fds : {in, out, err}) closeBoth(fds);
    return failed;
  }
  if (child == 0) becomeChild(options, in, out, err, envp.data(), body);
  // Set here too, so that the group exists before the parent may have to kill it.
  ::setpgid(child, child);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (options.input.kind != Input::Kind::kText || options.input.text.empty()) {
    ::close(in[1]);
    in[1] = -1;
  } else {
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  }
  // A child that ends before reading all its input must not take the test down with SIGPIPE.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  Result result = Watch(options, child, in[1], out[0], err[0]).run();
  ::signal(SIGPIPE, previous);
  return result;
}

}  // namespace

Result run(const std::string& path, const std::vector<std::string>& args, const Options& options) {
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return start(options, [&](char** envp) { ::execve(path.c_str(), argv.data(), envp); });
}

Result runInChild(const std::function<void()>& body, const Options& options) {
  return start(options, [&](char** envp) {
    environ = envp;
    try {
      body();
    } catch (...) {
      ::_exit(124);
    }
    ::_exit(0);
  });
}

std::string describe(const Result& result) {
  if (!result.failure.empty()) return "not started: " + result.failure;
  if (result.timedOut) {
    return "killed after the limit of " + std::to_string(result.took.count()) + " ms";
  }
  if (result.signal != 0) return "signal " + std::to_string(result.signal);
  return "exit " + std::to_string(result.exitCode);
}

}  // namespace process_run
