// Work that must finish in time, run where a hang cannot hold up the test: in a child process that
// is killed when its time is up, optionally with the privileges of another user, so that a test
// running as root can see what an ordinary user sees.
#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_run.h"

namespace bounded {

using process_run::kNobody;
using process_run::kNogroup;

struct Outcome {
  bool finished = false;  // ended by itself within the limit
  int exitCode = -1;      // when it exited; -1 when a signal ended it
  std::string output;     // what it wrote to its standard output
  std::string errors;     // and to its standard error
  std::chrono::milliseconds took{0};
};

namespace detail {

inline Outcome outcomeOf(const process_run::Result& ran) {
  return {!ran.timedOut && ran.failure.empty(), ran.exitCode, ran.out, ran.err, ran.took};
}

}  // namespace detail

// Runs work in a child and gives what it returned as the output; exit code 0 when it returned.
inline Outcome run(const std::function<std::string()>& work, std::chrono::milliseconds limit,
                   std::optional<uid_t> user = std::nullopt) {
  return detail::outcomeOf(process_run::runInChild(
      [&] {
        const std::string text = work();
        for (std::size_t at = 0; at < text.size();) {
          const ssize_t put = ::write(1, text.data() + at, text.size() - at);
          if (put <= 0) ::_exit(126);
          at += static_cast<std::size_t>(put);
        }
      },
      process_run::Options().withLimit(limit).withUser(user)));
}

// Runs the program at path with args, input as its standard input.
inline Outcome runProgram(const std::string& path, const std::vector<std::string>& args,
                          std::chrono::milliseconds limit, const std::string& input = "",
                          std::optional<uid_t> user = std::nullopt) {
  return detail::outcomeOf(process_run::run(path, args,
                                            process_run::Options()
                                                .withInput(process_run::Input::bytes(input))
                                                .withLimit(limit)
                                                .withUser(user)));
}

}  // namespace bounded
