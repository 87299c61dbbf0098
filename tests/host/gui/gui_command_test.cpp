// installpane run --ui gui as a user starts it, where the window cannot open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/host/installpane_process.h"

namespace host::gui {
namespace {

using ::testing::StartsWith;

int lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(GuiCommandTest, WithoutADisplaySaysSoInOneLine) {
  const host_tests::ProgramRun run =
      host_tests::runInstallpane({"run", "--ui", "gui", "--target", "/"}, "",
                                 {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, StartsWith("installpane: --ui gui needs a display"));
  EXPECT_EQ(lines(run.err), 1) << run.err;
  EXPECT_EQ(run.out, "");
}

TEST(GuiCommandTest, APaneBundleThatCannotBeLoadedIsAOneLineError) {
  const host_tests::ProgramRun run = host_tests::runInstallpane(
      {"run", "--ui", "gui", "--bundle", "/nowhere/InDesignCC2014.bundle"}, "",
      {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, StartsWith("installpane: "));
  EXPECT_EQ(lines(run.err), 1) << run.err;
}

// The window comes from installpane-gui.so beside the program; a copy of the program elsewhere
// has none, and says so before it looks for the pane.
TEST(GuiCommandTest, AMissingWindowModuleIsAOneLineError) {
  std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                       "/installpane-gui-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string copy = folder + "/installpane";
  std::error_code error;
  std::filesystem::copy_file(INSTALLPANE_PATH, copy, error);
  ASSERT_FALSE(error) << error.message();
  const host_tests::ProgramRun run = host_tests::runProgram(
      copy, {"run", "--ui", "gui", "--bundle", "/nowhere/InDesignCC2014.bundle"}, "",
      {"QT_QPA_PLATFORM=offscreen"});
  std::filesystem::remove_all(folder, error);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_THAT(run.err, StartsWith("installpane: cannot load the desktop window: "));
  EXPECT_EQ(lines(run.err), 1) << run.err;
}

}  // namespace
}  // namespace host::gui
