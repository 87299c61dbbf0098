#include "host/session/log_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/bundle_tree.h"

namespace host {
namespace {

// XDG_STATE_HOME and HOME pointed into a folder of the test's, and back as they were after it.
class RunLogTest : public testing::Test {
 protected:
  RunLogTest() {
    for (const char* name : {"XDG_STATE_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("XDG_STATE_HOME", tree.path("state").c_str(), 1);
    ::setenv("HOME", tree.path("home").c_str(), 1);
  }
  ~RunLogTest() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }

  tests::BundleTree tree;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(RunLogTest, TheDefaultFolderIsTheStateHomesOrElseUnderTheHomeFolder) {
  EXPECT_EQ(defaultLogPath(), tree.path("state/installpane/installpane.log"));
  // The base directory rules count only an absolute path.
  for (const char* unusable : {"", "relative/state"}) {
    ::setenv("XDG_STATE_HOME", unusable, 1);
    EXPECT_EQ(defaultLogPath(), tree.path("home/.local/state/installpane/installpane.log"))
        << unusable;
  }
}

TEST_F(RunLogTest, AnInteractiveRunAppendsToAPrivateFileInAPrivateFolder) {
  {
    RunLog log(std::nullopt, /*interactive=*/true);
    ASSERT_EQ(log.path(), defaultLogPath()) << log.problem();
    EXPECT_EQ(log.problem(), "");
    log.stream() << "first line\n" << std::flush;
  }
  {
    RunLog log(std::nullopt, true);
    EXPECT_EQ(log.problem(), "");
    log.stream() << "second line\n" << std::flush;
  }
  EXPECT_EQ(contents(defaultLogPath()), "first line\nsecond line\n");
  EXPECT_EQ(modeOf(defaultLogPath()), 0600u);
  EXPECT_EQ(modeOf(tree.path("state/installpane")), 0700u);
}

TEST_F(RunLogTest, OtherRunsKeepStandardErrorUnlessAFileIsChosen) {
  const RunLog automation(std::nullopt, /*interactive=*/false);
  EXPECT_EQ(automation.path(), "");
  const RunLog asked(std::string(kLogToStandardError), /*interactive=*/true);
  EXPECT_EQ(asked.path(), "");
  RunLog chosen(tree.path("chosen.log"), false);
  EXPECT_EQ(chosen.path(), tree.path("chosen.log"));
  chosen.stream() << "line\n" << std::flush;
  EXPECT_EQ(contents(tree.path("chosen.log")), "line\n");
  for (const RunLog* log : {&automation, &asked, static_cast<const RunLog*>(&chosen)})
    EXPECT_EQ(log->problem(), "");
  EXPECT_FALSE(std::filesystem::exists(tree.path("state/installpane")));
}

// What another user could have put where the log goes: each is left as it was, the run is told in
// one line, and the lines go to standard error.
TEST_F(RunLogTest, RefusesWhatIsNoFileOfTheUsersOwn) {
  tree.file("victim", "kept\n").folder("folder").fifo("fifo");
  tree.link("link", "victim");
  ASSERT_EQ(::link(tree.path("victim").c_str(), tree.path("second name").c_str()), 0);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"a link", tree.path("link")},
      {"a second name of a file", tree.path("second name")},
      {"a FIFO, which nobody reads", tree.path("fifo")},
      {"a folder", tree.path("folder")},
      {"a folder that is not there", tree.path("nowhere/x.log")},
  };
  // Refused, the lines go to standard error, or for a terminal run nowhere: the wizard shows them
  // itself, rather than have them written onto its screen in the middle of a step.
  for (const bool interactive : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (interactive ? ", at a terminal" : ""));
      RunLog log(c.path, interactive);
      EXPECT_EQ(log.path(), "");
      EXPECT_EQ(log.onScreen(), interactive);
      EXPECT_EQ(&log.stream() == &std::cerr, !interactive);
      EXPECT_EQ(log.problem().find('\n'), std::string::npos) << log.problem();
      EXPECT_NE(log.problem().find(c.path), std::string::npos) << log.problem();
    }
  }
  EXPECT_EQ(contents(tree.path("victim")), "kept\n");
}

TEST_F(RunLogTest, RefusesADefaultFolderOthersMayWriteOrALinkInIt) {
  tree.folder("state/installpane");
  ASSERT_EQ(::chmod(tree.path("state/installpane").c_str(), 0777), 0);
  {
    const RunLog log(std::nullopt, true);
    EXPECT_EQ(log.path(), "");
    EXPECT_NE(log.problem(), "");
  }
  ASSERT_EQ(::chmod(tree.path("state/installpane").c_str(), 0700), 0);
  tree.file("victim", "kept\n");
  tree.link("state/installpane/installpane.log", "../../victim");
  {
    const RunLog log(std::nullopt, true);
    EXPECT_EQ(log.path(), "");
    EXPECT_NE(log.problem(), "");
  }
  EXPECT_EQ(contents(tree.path("victim")), "kept\n");
}

// The log's folders are made from / down one folder at a time, never through a link: a link on
// the way (another user's to a folder of root's, inherited through sudo -E) or a folder others may
// change is refused in one line naming it, nothing is made where it leads, and the lines go where
// those of any refused file go. A sticky folder anyone may write, as /tmp, is on the way like any other.
TEST_F(RunLogTest, MakesItsFoldersWithoutFollowingALinkOnTheWay) {
  tree.folder("elsewhere").file("file", "kept\n").folder("open").folder("sticky");
  tree.link("linked", tree.path("elsewhere"));
  ASSERT_EQ(::chmod(tree.path("open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(tree.path("sticky").c_str(), 01777), 0);
  const struct {
    const char* name;
    std::string stateHome;
    std::string problem;  // what the line says after the path; empty when the log is made
  } cases[] = {
      {"a link on the way", tree.path("linked/state"),
       tree.path("linked") + " on its way is a symbolic link"},
      {"the state folder a link", tree.path("linked"),
       tree.path("linked") + " on its way is a symbolic link"},
      {"a folder anyone may change", tree.path("open/state"),
       tree.path("open") + " on its way may be changed by another user"},
      {"a file on the way", tree.path("file/state"), "Not a directory"},
      {"a sticky folder", tree.path("sticky/state"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::setenv("XDG_STATE_HOME", c.stateHome.c_str(), 1);
    RunLog log(std::nullopt, /*interactive=*/true);
    if (c.problem.empty()) {
      EXPECT_EQ(log.problem(), "");
      EXPECT_EQ(log.path(), c.stateHome + "/installpane/installpane.log");
      EXPECT_EQ(modeOf(c.stateHome), 0700u);
      continue;
    }
    EXPECT_EQ(log.path(), "");
    // An interactive run's lines are then its user interface's to show, as for any refused file.
    EXPECT_TRUE(log.onScreen());
    EXPECT_NE(&log.stream(), &std::cerr);
    EXPECT_EQ(log.problem(), "the log cannot be written to " + c.stateHome +
                                 "/installpane/installpane.log (" + c.problem +
                                 "); its lines are shown on the screen");
  }
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("elsewhere")));
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("open")));
  EXPECT_EQ(contents(tree.path("file")), "kept\n");
}

// Root's log goes nowhere another user has a hand in: a folder of nobody's on the way is refused,
// though nobody could not have written in it what root will.
TEST_F(RunLogTest, RefusesAFolderOfAnotherUserOnTheWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  tree.folder("theirs");
  ASSERT_EQ(::chown(tree.path("theirs").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ::setenv("XDG_STATE_HOME", tree.path("theirs/state").c_str(), 1);
  const RunLog log(std::nullopt, true);
  EXPECT_EQ(log.path(), "");
  EXPECT_NE(log.problem().find(tree.path("theirs") + " on its way may be changed by another user"),
            std::string::npos)
      << log.problem();
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("theirs")));
}

TEST_F(RunLogTest, RefusesAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  tree.file("theirs.log", "kept\n");
  ASSERT_EQ(::chown(tree.path("theirs.log").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const RunLog log(tree.path("theirs.log"), true);
  EXPECT_EQ(log.path(), "");
  EXPECT_NE(log.problem().find("another user"), std::string::npos) << log.problem();
  EXPECT_EQ(contents(tree.path("theirs.log")), "kept\n");
}

}  // namespace
}  // namespace host
