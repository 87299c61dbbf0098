#include "tests/support/process_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using process_run::Input;
using process_run::Options;
using process_run::Result;

Result shell(const std::string& script, Options options = {}) {
  return process_run::run("/bin/sh", {"-c", script}, options);
}

// A child that fills its standard error before it writes a word to its standard output must not
// wait for a reader that only reads the output, nor may input wait for output to be read.
TEST(ProcessRun, ReadsBothOutputsWhileFeedingTheInput) {
  Options bounded = process_run::Options().withLimit(20s);
  const Result errorsFirst = shell("head -c 1048576 /dev/zero >&2; echo done", bounded);
  EXPECT_FALSE(errorsFirst.timedOut);
  EXPECT_EQ(errorsFirst.exitCode, 0) << process_run::describe(errorsFirst);
  EXPECT_EQ(errorsFirst.err.size(), 1048576u);
  EXPECT_EQ(errorsFirst.out, "done\n");

  const std::string lot(1 << 20, 'x');
  bounded.input = Input::bytes(lot + "\nend");
  const Result echoed = process_run::run("/bin/cat", {}, bounded);
  EXPECT_EQ(echoed.exitCode, 0) << process_run::describe(echoed);
  EXPECT_EQ(echoed.out, lot + "\nend");

  // A child that leaves most of its input unread ends normally; the test goes on.
  bounded.input = Input::bytes(lot);
  const Result unread = shell("head -c 1 >/dev/null; echo read", bounded);
  EXPECT_EQ(unread.exitCode, 0) << process_run::describe(unread);
  EXPECT_EQ(unread.out, "read\n");
}

// Whatever keeps the child from ending, the limit ends it, and what it started with it.
TEST(ProcessRun, KillsAChildThatOutlivesTheLimit) {
  const struct {
    const char* why;
    const char* script;
  } cases[] = {
      {"sleeps", "echo before; sleep 30; echo after"},
      {"closed its outputs and goes on", "exec >&- 2>&-; sleep 30"},
      {"left a process holding the outputs", "sleep 30 & echo started"},
      {"waits for input that never ends", "cat >/dev/null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Options options = process_run::Options().withLimit(300ms);
    if (std::string(c.script) == "cat >/dev/null") options.input = Input::file("/dev/zero");
    const Result ran = shell(c.script, options);
    EXPECT_TRUE(ran.timedOut) << process_run::describe(ran);
    EXPECT_EQ(ran.exitCode, -1);
    EXPECT_GE(ran.took, 300ms);
    EXPECT_LT(ran.took, 10s);
  }
  const Result sleeper = shell("echo before; sleep 30", process_run::Options().withLimit(300ms));
  EXPECT_EQ(sleeper.out, "before\n");
  EXPECT_EQ(sleeper.signal, SIGKILL);
}

TEST(ProcessRun, SendsTheSignalAfterTheDelayOnceTheOutputAppears) {
  // Handled: the child says what it saw last, after what it said before the signal.
  const Result handled = shell(
      "trap 'echo got; exit 7' TERM; sleep 0.3; echo ready; while :; do sleep 0.05; done",
      process_run::Options().withLimit(20s).withSignal(process_run::Signal{SIGTERM, 0ms, "ready"}));
  EXPECT_FALSE(handled.timedOut);
  EXPECT_EQ(handled.exitCode, 7) << process_run::describe(handled);
  EXPECT_EQ(handled.out, "ready\ngot\n");
  EXPECT_GE(handled.took, 300ms);

  // Not handled: the signal ends it, after the delay and not before.
  const Result ended = process_run::run(
      "/bin/sleep", {"30"},
      process_run::Options().withLimit(20s).withSignal(process_run::Signal{SIGINT, 200ms, ""}));
  EXPECT_FALSE(ended.timedOut);
  EXPECT_EQ(ended.signal, SIGINT) << process_run::describe(ended);
  EXPECT_EQ(ended.exitCode, -1);
  EXPECT_GE(ended.took, 200ms);

  // Text that never comes sends nothing: the limit ends the child.
  const Result never =
      shell("echo something else; sleep 30", process_run::Options().withLimit(300ms).withSignal(
                                                 process_run::Signal{SIGTERM, 0ms, "ready"}));
  EXPECT_TRUE(never.timedOut);
  EXPECT_EQ(never.signal, SIGKILL);
}

TEST(ProcessRun, GivesTheChildItsEnvironmentFolderAndInput) {
  ASSERT_EQ(::setenv("PROCESS_RUN_KEPT", "kept", 1), 0);
  ASSERT_EQ(::setenv("PROCESS_RUN_GONE", "here", 1), 0);
  ASSERT_EQ(::setenv("PROCESS_RUN_OVER", "old", 1), 0);
  const Result environment = shell(
      R"(echo "$PROCESS_RUN_KEPT|${PROCESS_RUN_GONE-unset}|$PROCESS_RUN_OVER|$PROCESS_RUN_NEW"; env | grep -c '^PROCESS_RUN_OVER=')",
      process_run::Options()
          .withSet({"PROCESS_RUN_OVER=new", "PROCESS_RUN_NEW=a=b"})
          .withUnset({"PROCESS_RUN_GONE"}));
  ::unsetenv("PROCESS_RUN_KEPT");
  ::unsetenv("PROCESS_RUN_GONE");
  ::unsetenv("PROCESS_RUN_OVER");
  EXPECT_EQ(environment.out, "kept|unset|new|a=b\n1\n");

  EXPECT_EQ(shell("pwd", process_run::Options().withFolder("/")).out, "/\n");
  const Result noFolder = shell("pwd", process_run::Options().withFolder("/nonexistent/folder"));
  EXPECT_EQ(noFolder.exitCode, 127);
  EXPECT_EQ(noFolder.out, "");

  const char* probe = "if [ -e /proc/self/fd/0 ]; then echo open; cat; else echo closed; fi";
  EXPECT_EQ(shell(probe, process_run::Options().withInput(Input::closed())).out, "closed\n");
  EXPECT_EQ(shell(probe, process_run::Options().withInput(Input::bytes("text\n"))).out,
            "open\ntext\n");
  EXPECT_EQ(shell(probe, process_run::Options().withInput(Input::file("/dev/null"))).out, "open\n");
  EXPECT_EQ(shell(probe).out, "open\n");
  EXPECT_EQ(
      shell(probe, process_run::Options().withInput(Input::file("/nonexistent/input"))).exitCode,
      127);

  const Result merged =
      shell("echo a; echo b >&2; echo c", process_run::Options().withErrorsIntoOutput());
  EXPECT_EQ(merged.out, "a\nb\nc\n");
  EXPECT_EQ(merged.err, "");
  const Result apart = shell("echo a; echo b >&2; echo c");
  EXPECT_EQ(apart.out, "a\nc\n");
  EXPECT_EQ(apart.err, "b\n");
}

TEST(ProcessRun, ReportsWhatTheProgramCouldNotDo) {
  const Result missing = process_run::run("/nonexistent/program", {});
  EXPECT_EQ(missing.exitCode, 127);
  EXPECT_EQ(shell("exit 3").exitCode, 3);
  EXPECT_EQ(process_run::describe(shell("exit 3")), "exit 3");
  EXPECT_EQ(process_run::describe(shell("kill -TERM $$")), "signal 15");
}

TEST(ProcessRun, RunsAsAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may run a child as another user";
  const Result ran = process_run::run("/usr/bin/id", {"-u"},
                                      process_run::Options().withUser(process_run::kNobody));
  EXPECT_EQ(ran.exitCode, 0) << process_run::describe(ran);
  EXPECT_EQ(ran.out, std::to_string(process_run::kNobody) + "\n");
  const Result groups = process_run::run("/usr/bin/id", {"-G"},
                                         process_run::Options().withUser(process_run::kNobody));
  EXPECT_EQ(groups.out, std::to_string(process_run::kNogroup) + "\n");
}

TEST(ProcessRunInChild, GivesWhatTheBodyWroteAndHowItEnded) {
  const Result returned = process_run::runInChild(
      [] {
        std::fputs(std::getenv("PROCESS_RUN_CHILD"), stdout);
        std::fflush(stdout);
      },
      process_run::Options().withSet({"PROCESS_RUN_CHILD=set"}));
  EXPECT_EQ(returned.exitCode, 0);
  EXPECT_EQ(returned.out, "set");
  EXPECT_EQ(process_run::runInChild([] { throw std::runtime_error("no"); }).exitCode, 124);
  const Result hung =
      process_run::runInChild([] { ::pause(); }, process_run::Options().withLimit(200ms));
  EXPECT_TRUE(hung.timedOut);
}

}  // namespace
