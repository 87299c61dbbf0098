// installpane run --ui gui as a user starts it, where the window cannot open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/installpane_process.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/process_run.h"

namespace host::gui {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

int lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(GuiCommandTest, WithoutADisplaySaysSoInOneLine) {
  const host_tests::ProgramRun run =
      host_tests::runInstallpane({"run", "--ui", "gui", "--target", "/"}, "",
                                 {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, StartsWith("installpane run: --ui gui needs a display"));
  EXPECT_EQ(lines(run.err), 1) << run.err;
  EXPECT_EQ(run.out, "");
}

// Qt would abort with lines of its own and leave the demo computer behind.
TEST(GuiCommandTest, ADisplayThatDoesNotAnswerSaysSoInOneLineAndTheDemoLeavesNothing) {
  tests::BundleTree tree;
  tree.folder("tmp");
  // No X server listens on a display number this high.
  const std::vector<std::string> environment = {
      "DISPLAY=:64999", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "LANGUAGE=en",
      "TMPDIR=" + tree.path("tmp")};
  for (const char* command : {"run", "demo"}) {
    SCOPED_TRACE(command);
    const host_tests::ProgramRun run =
        host_tests::runInstallpane({command, "--ui", "gui"}, "", environment);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, std::string("installpane ") + command +
                           ": --ui gui cannot reach the display \":64999\" (check DISPLAY), or "
                           "use --ui terminal\n");
    EXPECT_TRUE(std::filesystem::is_empty(tree.path("tmp")));
  }
}

// What Qt finds fatal once it has started (here a platform it has no plug-in for) it ends with
// abort(), which runs no exit handler; the demo computer and the runtime folder go all the same.
TEST(GuiCommandTest, AFatalErrorOfQtLeavesNothingBehind) {
  // No core file of the abort in the build folder; the child inherits the limit.
  rlimit core{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &core), 0);
  core.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &core), 0);
  tests::BundleTree tree;
  tree.folder("tmp");
  const process_run::Result run = process_run::run(
      INSTALLPANE_PATH, {"demo", "--ui", "gui"},
      process_run::Options()
          .withSet({"TMPDIR=" + tree.path("tmp"), "QT_QPA_PLATFORM=no-such-platform", "LANGUAGE="})
          .withUnset({"XDG_RUNTIME_DIR"})
          .withLimit(std::chrono::seconds(30)));
  EXPECT_EQ(run.signal, SIGABRT) << run.exitCode << run.err;
  EXPECT_THAT(run.err, HasSubstr("no-such-platform"));
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("tmp"))) << run.out << run.err;
}

TEST(GuiCommandTest, APaneBundleThatCannotBeLoadedIsAOneLineError) {
  const host_tests::ProgramRun run = host_tests::runInstallpane(
      {"run", "--ui", "gui", "--bundle", "/nowhere/InDesignCC2014.bundle"}, "",
      {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err,
              StartsWith("installpane run: pane bundle \"/nowhere/InDesignCC2014.bundle\": "));
  EXPECT_EQ(lines(run.err), 1) << run.err;
}

// The window comes from installpane-gui.so beside the program. A copy of the program elsewhere
// has none, as the program's package has none without the window's, and names that package; a
// module that is there but cannot be loaded says why. Either before it looks for the pane.
TEST(GuiCommandTest, AMissingWindowModuleNamesItsPackageAndABrokenOneWhy) {
  tests::BundleTree tree;
  tree.folder("bin");
  const std::string copy = tree.path("bin/installpane");
  std::error_code error;
  std::filesystem::copy_file(INSTALLPANE_PATH, copy, error);
  ASSERT_FALSE(error) << error.message();
  const auto runCopy = [&] {
    return host_tests::runProgram(
        copy, {"run", "--ui", "gui", "--bundle", "/nowhere/InDesignCC2014.bundle"}, "",
        {"QT_QPA_PLATFORM=offscreen", "LANGUAGE=en"});
  };

  const host_tests::ProgramRun missing = runCopy();
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err,
            "installpane run: --ui gui needs the installpane-gui package: install it, or use --ui "
            "terminal\n");

  tree.file("bin/installpane-gui.so", "not a shared library");
  const host_tests::ProgramRun broken = runCopy();
  EXPECT_EQ(broken.exitCode, 2);
  EXPECT_THAT(broken.err, StartsWith("installpane run: cannot load the desktop window: " +
                                     tree.path("bin/installpane-gui.so")));
  EXPECT_EQ(lines(broken.err), 1) << broken.err;
}

// The demo in its window, started in a folder of the test's; what it printed and how it ended.
struct InterruptedDemo {
  std::string out;           // standard output and error
  std::string demoComputer;  // the folder it said it made
  bool demoComputerWasThere = false;
  int exitCode = -1;
};

// Starts the demo, waits for it to name its demo computer, waits delay more and sends signals, one
// straight after the other. Qt's runtime folder is in tmpdir too, unless the run is to have none
// of its own.
InterruptedDemo interruptDemo(const std::string& tmpdir, std::chrono::milliseconds delay,
                              const std::vector<int>& signals, bool withRuntimeFolder = true) {
  InterruptedDemo run;
  // In English, whatever the test's own language.
  process_run::Options options =
      process_run::Options()
          .withInput(process_run::Input::file("/dev/null"))
          .withSet({"TMPDIR=" + tmpdir, "QT_QPA_PLATFORM=offscreen", "LC_ALL=C", "LANGUAGE="})
          .withUnset({"XDG_RUNTIME_DIR"})
          // A window that stayed open is a failure, not a test that never ends.
          .withLimit(std::chrono::seconds(60))
          .withErrorsIntoOutput();
  if (withRuntimeFolder) {
    options.setEnvironment.push_back("XDG_RUNTIME_DIR=" + tmpdir + "/runtime");
  }
  options.signal = process_run::Signal{
      signals.front(), delay, "Target volume:", [&](const std::string& out, const std::string&) {
        const std::string label = "Demo computer:";
        if (const std::size_t at = out.find(label); at != std::string::npos) {
          const std::size_t start = out.find_first_not_of(' ', at + label.size());
          run.demoComputer = out.substr(start, out.find('\n', start) - start);
          run.demoComputerWasThere = std::filesystem::is_directory(run.demoComputer);
        }
      }};
  for (std::size_t i = 1; i < signals.size(); ++i) {
    options.signal->then(signals[i], std::chrono::milliseconds(0));
  }
  const process_run::Result ended =
      process_run::run(INSTALLPANE_PATH, {"demo", "--ui", "gui"}, options);
  run.out = ended.out;
  run.exitCode = ended.exitCode;
  return run;
}

// A signal closes the window as the user would, so that the demo computer is taken away, whether
// it comes while the window loads or once it is open.
TEST(GuiCommandTest, ASignalClosesTheWindowAndRemovesTheDemoComputer) {
  const struct {
    int delayMs;
    int signal;
  } cases[] = {{0, SIGINT}, {1500, SIGINT}, {1500, SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << " after " << c.delayMs << " ms");
    tests::BundleTree tree;
    const InterruptedDemo run =
        interruptDemo(tree.root(), std::chrono::milliseconds(c.delayMs), {c.signal});
    ASSERT_TRUE(run.demoComputerWasThere) << run.out;
    EXPECT_EQ(run.exitCode, 128 + c.signal) << run.out;
    EXPECT_FALSE(std::filesystem::exists(run.demoComputer));
  }
}

// Without a runtime folder Qt warns and makes one in TMPDIR for good; the run has its own instead,
// for as long as it lasts.
TEST(GuiCommandTest, WithoutARuntimeFolderTheRunHasOneOfItsOwnAndLeavesNothing) {
  tests::BundleTree tree;
  const InterruptedDemo run =
      interruptDemo(tree.root(), std::chrono::milliseconds(1500), {SIGTERM}, false);
  ASSERT_TRUE(run.demoComputerWasThere) << run.out;
  EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.out;
  EXPECT_THAT(run.out, Not(HasSubstr("runtime"))) << "Qt had no runtime folder";
  EXPECT_TRUE(std::filesystem::is_empty(tree.root()));
}

// A burst reaches the window as one signal does: the window closes, the demo computer and the
// run's own runtime folder go, and one line says why the run ended. The signals reach the demo
// together (it is held still while they are sent), as when a terminal closes under it.
TEST(GuiCommandTest, ABurstOfSignalsRemovesTheDemoComputerAndTheRuntimeFolder) {
  tests::BundleTree tree;
  const InterruptedDemo run = interruptDemo(tree.root(), std::chrono::milliseconds(1000),
                                            {SIGSTOP, SIGTERM, SIGINT, SIGHUP, SIGCONT}, false);
  ASSERT_TRUE(run.demoComputerWasThere) << run.out;
  EXPECT_TRUE(run.exitCode == 128 + SIGTERM || run.exitCode == 128 + SIGINT ||
              run.exitCode == 128 + SIGHUP)
      << run.exitCode << run.out;
  EXPECT_THAT(run.out, HasSubstr("installpane demo: interrupted by SIG")) << run.out;
  EXPECT_TRUE(std::filesystem::is_empty(tree.root())) << run.out;
}

// Qt ends the program with exit() when the X connection breaks; the demo computer and the runtime
// folder are taken away on the way out all the same.
TEST(GuiCommandTest, AnXServerThatGoesAwayLeavesNothingBehind) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "needs Xvfb (script/bootstrap)";
  tests::BundleTree tree;
  tree.folder("tmp");
  // Xvfb names the display it took on its standard output.
  process_run::Session server("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp"},
                              process_run::Options().withLimit(std::chrono::seconds(30)));
  ASSERT_EQ(server.failure(), "");
  const std::optional<std::string> display = server.nextLine(std::chrono::seconds(10));
  ASSERT_TRUE(display) << server.err();

  process_run::Session demo(
      INSTALLPANE_PATH, {"demo", "--ui", "gui"},
      process_run::Options()
          .withSet({"TMPDIR=" + tree.path("tmp"), "DISPLAY=:" + *display, "QT_QPA_PLATFORM=xcb",
                    "WAYLAND_DISPLAY=", "LC_ALL=C", "LANGUAGE="})
          .withUnset({"XDG_RUNTIME_DIR"})
          .withLimit(std::chrono::seconds(30))
          .withErrorsIntoOutput());
  ASSERT_TRUE(demo.nextLine(std::chrono::seconds(10))) << demo.out();
  // The window's runtime folder is made once Qt starts, after the demo computer is named.
  const auto made = [&] {
    const auto entries = std::filesystem::directory_iterator(tree.path("tmp"));
    return std::distance(begin(entries), end(entries));
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (made() < 2 && std::chrono::steady_clock::now() < deadline) ::usleep(10000);
  ASSERT_EQ(made(), 2) << "the demo computer and the runtime folder" << demo.out();
  // Time for the window to show, so that Qt is in its event loop when the server goes.
  ::usleep(500000);
  // Shut down, not killed: a killed server leaves its socket in /tmp/.X11-unix.
  ::kill(server.pid(), SIGTERM);
  server.finish();

  const process_run::Result ended = demo.finish();
  EXPECT_FALSE(ended.timedOut) << ended.out;
  EXPECT_THAT(ended.out, HasSubstr("X11 connection broke")) << ended.out;
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("tmp"))) << ended.out;
}

}  // namespace
}  // namespace host::gui
