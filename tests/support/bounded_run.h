// Work that must finish in time, run where a hang cannot hold up the test: in a forked child that
// is killed when its time is up, optionally with the privileges of another user, so that a test
// running as root can see what an ordinary user sees.
#pragma once

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bounded {

// The user and group "nobody" on Debian.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;

struct Outcome {
  bool finished = false;  // ended by itself within the limit
  int exitCode = -1;      // when it exited; -1 when a signal ended it
  std::string output;     // what it wrote to its standard output
  std::string errors;     // and to its standard error
  std::chrono::milliseconds took{0};
};

namespace detail {

// Drops to user, with its group and no supplementary groups, for good. False when that fails.
inline bool becomeUser(uid_t user, gid_t group) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(group, group, group) == 0 &&
         ::setresuid(user, user, user) == 0 && ::geteuid() == user;
}

// Reads both pipes to their end or until the deadline, then reaps the child, killing it first when
// its time is up.
inline Outcome collect(pid_t child, int out, int err, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + limit;
  Outcome outcome;
  std::vector<pollfd> open = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  bool timedOut = false;
  while (!open.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    if (::poll(open.data(), open.size(), static_cast<int>(left.count())) < 0) continue;
    for (std::size_t k = open.size(); k-- > 0;) {
      if (open[k].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(open[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        (open[k].fd == out ? outcome.output : outcome.errors).append(buffer, got);
      } else {
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  int status = 0;
  if (timedOut) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  } else {
    // The pipes closed; the child may still be on its way out.
    while (::waitpid(child, &status, 0) < 0) {
    }
  }
  outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  ::close(out);
  ::close(err);
  outcome.finished = !timedOut;
  outcome.exitCode = !timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// Runs body in a child; started, when given, runs in the parent once the child is there.
template <typename Body>
Outcome forked(Body body, std::chrono::milliseconds limit, std::optional<uid_t> user,
               const std::function<void()>& started = {}) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0) return {};
  if (::pipe(err) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    ::close(err[0]);
    ::close(err[1]);
    if (user && !becomeUser(*user, kNogroup)) ::_exit(125);
    body();
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (started) started();
  return collect(child, out[0], err[0], limit);
}

}  // namespace detail

// Runs work in a child and gives what it returned as the output; exit code 0 when it returned.
inline Outcome run(const std::function<std::string()>& work, std::chrono::milliseconds limit,
                   std::optional<uid_t> user = std::nullopt) {
  return detail::forked(
      [&] {
        std::string text;
        try {
          text = work();
        } catch (...) {
          ::_exit(124);
        }
        for (std::size_t at = 0; at < text.size();) {
          const ssize_t put = ::write(1, text.data() + at, text.size() - at);
          if (put <= 0) ::_exit(126);
          at += static_cast<std::size_t>(put);
        }
        ::_exit(0);
      },
      limit, user);
}

// Runs the program at path with args, input as its standard input (at most a pipe's buffer, 64
// KiB).
inline Outcome runProgram(const std::string& path, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit, const std::string& input = "",
                          std::optional<uid_t> user = std::nullopt) {
  int in[2];
  if (::pipe(in) != 0) return {};
  Outcome outcome = detail::forked(
      [&] {
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::dup2(in[0], 0);
        ::close(in[0]);
        ::close(in[1]);
        ::execv(path.c_str(), argv.data());
      },
      limit, user,
      [&] {
        ::close(in[0]);
        // A child that exits before reading everything must not take the test down with SIGPIPE.
        const auto previous = ::signal(SIGPIPE, SIG_IGN);
        for (std::size_t at = 0; at < input.size();) {
          const ssize_t put = ::write(in[1], input.data() + at, input.size() - at);
          if (put <= 0) break;
          at += static_cast<std::size_t>(put);
        }
        ::close(in[1]);
        ::signal(SIGPIPE, previous);
      });
  return outcome;
}

}  // namespace bounded
