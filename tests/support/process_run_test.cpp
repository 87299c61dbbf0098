#include "tests/support/process_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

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

// A burst: each signal its gap after the one before, however quiet the child is meanwhile.
TEST(ProcessRun, SendsABurstOneSignalAfterTheOther) {
  const Result burst = shell(
      "trap 'echo usr1' USR1; trap 'echo usr2' USR2; trap 'echo term; exit 7' TERM; echo ready; "
      "while :; do sleep 0.01; done",
      process_run::Options().withLimit(20s).withSignal(
          process_run::Signal{SIGUSR1, 0ms, "ready"}.then(SIGUSR2, 200ms).then(SIGTERM, 200ms)));
  EXPECT_FALSE(burst.timedOut);
  EXPECT_EQ(burst.exitCode, 7) << process_run::describe(burst);
  EXPECT_EQ(burst.out, "ready\nusr1\nusr2\nterm\n");
  EXPECT_GE(burst.took, 400ms);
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

TEST(ProcessRun, SendsTheOutputToAPipeAFileOrNowhere) {
  // Where its standard output goes, and whether a write there works, as the child sees them.
  // The test comes first: with standard output closed, a pipe made later could take its number.
  const char* probe =
      "if [ -e /proc/$$/fd/1 ]; then where=$(readlink /proc/$$/fd/1); else where=closed; fi; "
      "echo \"${where%%:*}\" >&2; printf x 2>/dev/null || echo refused >&2";
  const struct {
    const char* name;
    process_run::Output output;
    const char* out;
    const char* err;
  } cases[] = {
      {"pipe", process_run::Output::pipe(), "x", "pipe\n"},
      {"full", process_run::Output::file("/dev/full"), "", "/dev/full\nrefused\n"},
      {"closed", process_run::Output::closed(), "", "closed\nrefused\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result ran = shell(probe, process_run::Options().withOutput(c.output).withLimit(20s));
    EXPECT_FALSE(ran.timedOut);
    EXPECT_EQ(ran.out, c.out);
    EXPECT_EQ(ran.err, c.err);
  }
  const Result nowhere = shell(
      "echo lost; echo kept >&2",
      process_run::Options().withOutput(process_run::Output::closed()).withErrorsIntoOutput());
  EXPECT_EQ(nowhere.err, "");
  const Result missing = shell(
      "echo x", process_run::Options().withOutput(process_run::Output::file("/nonexistent/out")));
  EXPECT_EQ(missing.exitCode, 127);
}

// As head -c does: exactly that many bytes are read, then the child's next write meets no reader.
TEST(ProcessRun, ClosesTheOutputAfterSoManyBytes) {
  for (const std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{200000}}) {
    SCOPED_TRACE(bytes);
    const Result endless = process_run::run(
        "/usr/bin/yes", {}, process_run::Options().withOutputUpTo(bytes).withLimit(20s));
    EXPECT_FALSE(endless.timedOut);
    EXPECT_EQ(endless.signal, SIGPIPE) << process_run::describe(endless);
    EXPECT_EQ(endless.out.size(), bytes);
    std::string expected;
    while (expected.size() < bytes) expected += "y\n";
    expected.resize(bytes);
    EXPECT_EQ(endless.out, expected);
  }
  const Result shorter = shell("echo short", process_run::Options().withOutputUpTo(100));
  EXPECT_EQ(shorter.exitCode, 0);
  EXPECT_EQ(shorter.out, "short\n");
}

// A made input is asked for piece by piece as the child takes it, never all at once.
TEST(ProcessRun, MakesTheInputAsTheChildReadsIt) {
  int asked = 0;
  const std::string piece(1 << 20, 'x');
  const Result counted =
      process_run::run("/usr/bin/wc", {"-c"},
                       process_run::Options()
                           .withInput(Input::made([&]() -> std::string_view {
                             return ++asked <= 64 ? std::string_view(piece) : std::string_view();
                           }))
                           .withLimit(60s));
  EXPECT_EQ(counted.exitCode, 0) << process_run::describe(counted);
  EXPECT_EQ(counted.out, std::to_string(64 << 20) + "\n");
  EXPECT_EQ(asked, 65);

  // An endless input to a child that reads ten bytes: a few pieces, and the child's end ends it.
  asked = 0;
  const Result few = shell("head -c 10", process_run::Options()
                                             .withInput(Input::made([&]() -> std::string_view {
                                               return ++asked < 100000 ? std::string_view(piece)
                                                                       : std::string_view();
                                             }))
                                             .withLimit(20s));
  EXPECT_EQ(few.exitCode, 0) << process_run::describe(few);
  EXPECT_EQ(few.out, "xxxxxxxxxx");
  EXPECT_LE(asked, 2) << "pieces made before the child needed them";
}

// Held open, the input never ends: the child waits for more until it is signalled.
TEST(ProcessRun, KeepsTheInputOpenWhenAskedTo) {
  const struct {
    const char* name;
    Input input;
    int exitCode;
    int signal;
  } cases[] = {
      {"ends", Input::bytes("a\n"), 0, 0},
      {"held open", Input::bytes("a\n").keptOpen(), -1, SIGTERM},
      {"made, held open", Input::made([n = 0]() mutable -> std::string_view {
                            return n++ == 0 ? "a\n" : "";
                          }).keptOpen(),
       -1, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result ran =
        process_run::run("/bin/cat", {},
                         process_run::Options().withInput(c.input).withLimit(20s).withSignal(
                             process_run::Signal{SIGTERM, 300ms, "a\n"}));
    EXPECT_FALSE(ran.timedOut);
    EXPECT_EQ(ran.out, "a\n");
    EXPECT_EQ(ran.exitCode, c.exitCode) << process_run::describe(ran);
    EXPECT_EQ(ran.signal, c.signal);
  }
}

TEST(ProcessRun, GivesTheChildsPeakMemory) {
  const Result small = process_run::run("/bin/true", {});
  const Result large = shell("x=$(head -c 40000000 /dev/zero | tr '\\0' a); echo ${#x}",
                             process_run::Options().withLimit(60s));
  EXPECT_EQ(large.out, "40000000\n");
  EXPECT_GT(small.peakKiB, 0);
  EXPECT_GT(large.peakKiB, small.peakKiB + 30000);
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

// A conversation: each answer is read once its line is whole, while the child writes much more to
// its standard error than a pipe holds.
TEST(ProcessRunSession, AnswersEachLineWhileTheChildFillsItsErrors) {
  process_run::Session session(
      "/bin/sh", {"-c", "while read l; do head -c 1048576 /dev/zero >&2; echo \"got $l\"; done"});
  ASSERT_EQ(session.failure(), "");
  for (const char* word : {"one", "two", "three"}) {
    ASSERT_TRUE(session.send(std::string(word) + "\n"));
    EXPECT_EQ(session.nextLine(), "got " + std::string(word));
  }
  const Result ended = session.finish();
  EXPECT_EQ(ended.exitCode, 0) << process_run::describe(ended);
  EXPECT_EQ(ended.out, "got one\ngot two\ngot three\n");
  EXPECT_EQ(ended.err.size(), std::size_t{3} << 20);
  EXPECT_FALSE(session.send("late\n")) << "the input ended with finish";
}

// No whole line within the time given is no line, whether the child is silent, stops in the middle
// of one, or has ended.
TEST(ProcessRunSession, GivesOnlyWholeLinesInTime) {
  process_run::Session session("/bin/sh",
                               {"-c", "printf 'a\\nb\\npart'; read l; printf 'ial\\n'; exit 4"});
  EXPECT_EQ(session.nextLine(), "a");
  EXPECT_EQ(session.nextLine(), "b");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(session.nextLine(200ms), std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 5s);
  EXPECT_TRUE(session.running());
  ASSERT_TRUE(session.send("go\n"));
  EXPECT_EQ(session.nextLine(), "partial");
  EXPECT_EQ(session.nextLine(), std::nullopt);
  EXPECT_FALSE(session.running());
  EXPECT_EQ(session.finish().exitCode, 4);
}

// Input the child no longer reads is refused, without SIGPIPE for the test; a child that outlives
// the limit of finish is killed.
TEST(ProcessRunSession, RefusesInputNobodyReadsAndKillsAtTheLimit) {
  process_run::Session session("/bin/sh", {"-c", "exec <&-; echo closed; sleep 30"},
                               process_run::Options().withLimit(300ms));
  ASSERT_EQ(session.nextLine(), "closed");
  EXPECT_FALSE(session.send(std::string(1 << 20, 'x')));
  EXPECT_TRUE(session.running());
  const Result ended = session.finish();
  EXPECT_TRUE(ended.timedOut) << process_run::describe(ended);
  EXPECT_EQ(ended.signal, SIGKILL);
  EXPECT_GE(ended.took, 300ms);
}

// In the background: it runs until the test stops it, and ends alone when its body returns.
TEST(ProcessRunSession, RunsABodyInTheBackgroundUntilStopped) {
  process_run::Session endless = process_run::Session::inChild([] {
    for (;;) ::pause();
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(endless.running());
  const Result stopped = endless.stop();
  EXPECT_EQ(stopped.signal, SIGKILL) << process_run::describe(stopped);
  EXPECT_FALSE(endless.running());

  process_run::Session brief = process_run::Session::inChild([] {
    std::fputs("did", stdout);
    std::fflush(stdout);
  });
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (brief.running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(brief.running());
  const Result done = brief.stop();
  EXPECT_EQ(done.exitCode, 0) << process_run::describe(done);
  EXPECT_EQ(done.out, "did");
}

bool goneOrZombie(pid_t pid) {
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t state = line.rfind(')');
  return state != std::string::npos && line.compare(state, 3, ") Z") == 0;
}

// A session that goes away takes the child and what it started with it.
TEST(ProcessRunSession, LeavesNoProcessBehind) {
  pid_t child = -1;
  pid_t started = -1;
  {
    process_run::Session session("/bin/sh", {"-c", "sleep 30 & echo $!; wait"});
    child = session.pid();
    const std::optional<std::string> line = session.nextLine();
    ASSERT_TRUE(line);
    started = std::stoi(*line);
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!(goneOrZombie(child) && goneOrZombie(started)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(goneOrZombie(child));
  EXPECT_TRUE(goneOrZombie(started));
}

// A child the test forked itself, as a terminal session does.
TEST(ProcessRunAwaitEnd, WaitsForTheChildWithinTheLimit) {
  const struct {
    const char* name;
    int exitCode;  // -1: the child waits forever
  } cases[] = {{"exits", 3}, {"hangs", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.exitCode >= 0) ::_exit(c.exitCode);
      for (;;) ::pause();
    }
    const Result ended = process_run::awaitEnd(child, 300ms);
    EXPECT_EQ(ended.timedOut, c.exitCode < 0);
    EXPECT_EQ(ended.exitCode, c.exitCode);
    EXPECT_EQ(ended.signal, c.exitCode < 0 ? SIGKILL : 0);
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1) << "reaped";
  }
}

}  // namespace
