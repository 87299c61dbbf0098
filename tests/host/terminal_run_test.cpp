// The terminal wizard driven through a pseudo-terminal, as a person at a terminal drives it.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "tests/host/installpane_process.h"
#include "tests/host/script_run.h"

namespace host_tests {
namespace {

// Runs the installer in a child process and checks what it prints and how it exits. Each test
// alternates waitFor, which reads output up to an expected text, with type, which sends the
// answer, so keys go out only once their prompt has appeared. The position waitFor keeps makes the
// expected texts match in order. exitCode comes last, because it blocks until the child ends and
// reads no more output.
class TerminalSession {
 public:
  explicit TerminalSession(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argv{INSTALLPANE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // Both processes return from here: the child gets 0 and has the new terminal as its standard
    // streams, while the parent keeps the other end in terminal_.
    child_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (child_ == 0) {
      std::vector<char*> pointers;
      for (std::string& arg : argv) pointers.push_back(arg.data());
      pointers.push_back(nullptr);
      ::setenv("TERM", "xterm", 1);
      ::setenv("NO_COLOR", "1", 1);
      // putenv keeps the pointer instead of copying, which works because the strings outlive the
      // execv below. Coming after the setenv calls, an entry here can override TERM or NO_COLOR.
      for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
  }
  ~TerminalSession() {
    // A test that stops early leaves exitCode_ at -1, so its child is killed and reaped here. The
    // check on child_ matters after a failed fork, since kill with -1 would signal every process
    // it may.
    if (child_ > 0 && exitCode_ < 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }

  // Reads until the output so far holds text; false after a few seconds without it.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd fd{terminal_, POLLIN, 0};
      // The 100 ms limit brings a silent child back to the deadline check, where a bare read would
      // block.
      if (::poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
      if (got <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    // Steps past the match, so waiting for "1-2 choose" a second time needs it printed again.
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }
  void type(const std::string& keys) {
    ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  int exitCode() {
    int status = 0;
    // A child ended by a signal fails WIFEXITED and leaves -1, which matches no expected code.
    if (::waitpid(child_, &status, 0) == child_ && WIFEXITED(status))
      exitCode_ = WEXITSTATUS(status);
    return exitCode_;
  }
  const std::string& output() const { return output_; }
  void signal(int number) const { ::kill(child_, number); }

 private:
  pid_t child_ = -1;
  int terminal_ = -1;
  int exitCode_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

class TerminalWizard : public ScriptRun {};

TEST_F(TerminalWizard, ChoosesBrowsesAndContinuesToTheSummary) {
  tree.bundle("search/A/InDesign.app")
      .bundle("search/B/InDesign.app")
      .bundle("other/Plain.app", {.identifier = "x.y"});
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});

  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  session.type("c\r");
  // The pane's step is shown again with its entries when the search has gathered.
  ASSERT_TRUE(session.waitFor("2  InDesign CC 2014 (1)")) << session.output();
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("2\r");
  ASSERT_TRUE(session.waitFor("Folder: " + tree.path("search/B"))) << session.output();
  session.type("b\r");
  ASSERT_TRUE(session.waitFor("empty cancels")) << session.output();
  session.type(tree.path("other/Plain.app") + "\r");
  ASSERT_TRUE(session.waitFor(paneText("Error"))) << session.output();
  ASSERT_TRUE(session.waitFor("[ OK ]")) << session.output();
  // Dismissing the error returns to the choices with search/B still selected, as the summary then
  // shows.
  session.type("\r");
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("points at:           " + tree.path("search/B"))) << session.output();
  session.type("c\r");
  EXPECT_EQ(session.exitCode(), 0);
}

// Leaving before the end is a cancellation the installer's caller can tell from finishing.
TEST_F(TerminalWizard, QuitOrEndOfInputCancels) {
  // \x04 is Ctrl-D, which a terminal in line mode turns into end of input on an empty line.
  for (const char* keys : {"q\r", "\x04"}) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
    ASSERT_TRUE(session.waitFor("q quit")) << session.output();
    session.type(keys);
    EXPECT_EQ(session.exitCode(), 3);
  }
}

// Ctrl-C at the terminal ends the run with 130, the terminal's settings back as they were and the
// demo's computer taken away.
TEST(TerminalDemo, AnInterruptEndsItWith130AndRemovesTheDemoComputer) {
  tests::BundleTree tree;
  // Pointing TMPDIR at the empty tree lets the last check see anything the demo leaves there.
  TerminalSession session({"demo", "--ui", "terminal"}, {"TMPDIR=" + tree.root()});
  ASSERT_TRUE(session.waitFor("q quit")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("g go back")) << session.output();
  session.signal(SIGINT);
  // 130 is 128 plus SIGINT's 2, and it must come from a normal exit. Waiting here also lets the
  // removal finish before the folder is checked.
  EXPECT_EQ(session.exitCode(), 130) << session.output();
  EXPECT_TRUE(std::filesystem::is_empty(tree.root())) << session.output();
}

}  // namespace
}  // namespace host_tests
