// Leaving the pane in the real program: PPATH, the hand-off link and the hidden private folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>

#include "tests/host/script_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

using Strings = std::vector<std::string>;

// Uses lstat, so a symbolic link counts as existing even when its target is missing. A failed
// lookup for another reason also reads as absent.
bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// One way of leaving the pane and what the final answer must then hold. entries decides whether
// the volume gets two installations or none, and name becomes the test's suffix.
struct LeaveCase {
  const char* name;
  bool entries;
  const char* command;  // forward or back
  bool result;
  bool alert;  // "Error" / "ErrorNoAppSelected"
  bool link;

  friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

// ScriptRun supplies the tree and the program run, and the parameter supplies the case, so each
// row starts from its own fixture.
class Leave : public ScriptRun, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leave, HandsOverTheChosenFolderOnlyGoingForward) {
  const LeaveCase& c = GetParam();
  if (c.entries) {
    tree.bundle("volume/Applications/A.app")
        .bundle("volume/Applications/" + profile::keyword() + "/B.app");
  }
  // Rows count from 0, and row 1 is the keyword folder, which differs from the row selected on
  // entering. So ppath shows that the choice was followed. With no entries, choosing row 0 leaves
  // nothing chosen.
  const std::vector<std::string> commands =
      c.entries ? Strings{"enter", "choose 1", c.command} : Strings{"enter", "choose 0", c.command};
  // There is one answer per command, so the last one describes the exit itself.
  const Answer left = run(commands).back();

  EXPECT_EQ(left["result"], c.result);
  EXPECT_EQ(left["alerts"],
            c.alert ? Answer::array({paneAlert("Error", "ErrorNoAppSelected")}) : Answer::array());
  const std::string chosen = tree.path("volume/Applications/" + profile::keyword());
  // ppath follows the choice in both directions, while the link below is made only by a forward
  // exit.
  EXPECT_EQ(left["ppath"], c.entries ? Answer(chosen) : Answer(nullptr));
  EXPECT_EQ(left["link"], c.link ? Answer(chosen) : Answer(nullptr));
  // Only a forward exit with a choice touches the volume.
  EXPECT_EQ(exists(volume() + "/private"), c.link);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, Leave,
    ::testing::Values(LeaveCase{"ForwardWithEntries", true, "forward", true, false, true},
                      LeaveCase{"BackWithEntries", true, "back", true, false, false},
                      LeaveCase{"ForwardWithoutEntries", false, "forward", false, true, false},
                      LeaveCase{"BackWithoutEntries", false, "back", true, false, false}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

class HandOff : public ScriptRun {
 protected:
  // Runs before every test body. Applications itself becomes row 0, the one selected on entering,
  // and the keyword folder becomes row 1.
  HandOff() {
    tree.bundle("volume/Applications/A.app")
        .bundle("volume/Applications/" + profile::keyword() + "/B.app");
  }
  std::string linkPath() const { return volume() + profile::linkTail(); }
};

// A destination that differs from the one entered in letter case alone is another folder here,
// so another volume: the pane lists its copies, and the link goes on it.
TEST_F(HandOff, ADestinationThatDiffersInCaseAloneIsAnotherVolume) {
  // The fixture already holds "volume", so this needs a file system that tells letter case apart.
  tree.bundle("VOLUME/Applications/C.app");
  const std::vector<Answer> answers =
      run({"enter", "back", "target " + tree.path("VOLUME"), "enter", "forward"});

  // Index 3 is the second enter. The first enter started one query, and the new target made this
  // one start another instead of reusing the old results.
  EXPECT_EQ(answers[3]["queryStarts"], 2);
  EXPECT_EQ(answers[3]["folders"], Answer(Strings{tree.path("VOLUME/Applications")}));
  EXPECT_EQ(answers[4]["result"], true);
  EXPECT_EQ(answers[4]["link"], tree.path("VOLUME/Applications"));
  EXPECT_TRUE(exists(tree.path("VOLUME" + profile::linkTail())));
  EXPECT_FALSE(exists(volume() + "/private")) << "nothing written on the volume first entered";
}

TEST_F(HandOff, EveryForwardExitReplacesTheLink) {
  // The pane is entered a second time from the other side within the same run, so the link left by
  // answer 1 is still there when answer 4 makes its own.
  const std::vector<Answer> answers =
      run({"enter", "forward", "enter back", "choose 1", "forward"});

  EXPECT_EQ(answers[1]["link"], applications());
  EXPECT_EQ(answers[1]["log"], Answer(Strings{"unlink zaRivudu failed"}))
      << "the first exit finds no link to replace";
  EXPECT_EQ(answers[4]["link"], tree.path("volume/Applications/" + profile::keyword()));
  EXPECT_EQ(answers[4]["ppath"], tree.path("volume/Applications/" + profile::keyword()));
  // An empty log means the unlink succeeded this time, because the first exit's link was there to
  // remove.
  EXPECT_EQ(answers[4]["log"], Answer::array());
}

TEST_F(HandOff, AFileAtTheLinkPathIsReplaced) {
  // Unlinking removes a plain file just as it does a link, so the exit succeeds with nothing
  // logged.
  tree.file("volume" + profile::linkTail(), "left over");

  const Answer left = run({"enter", "forward"})[1];

  EXPECT_EQ(left["result"], true);
  EXPECT_EQ(left["link"], applications());
  EXPECT_EQ(left["log"], Answer::array());
}

TEST_F(HandOff, AFolderAtTheLinkPathKeepsTheUserOnTheStep) {
  tree.folder("volume" + profile::linkTail());

  const Answer left = run({"enter", "forward"})[1];

  EXPECT_EQ(left["result"], false);
  EXPECT_EQ(left["alerts"], Answer::array({paneAlert("Error", "ErrorLinkFailed")}));
  // The order shows the steps: unlink cannot remove a folder, the exit goes on regardless, and
  // symlink then fails because the path is still taken. Only that second failure stops the user,
  // since a first exit also logs a failed unlink and succeeds.
  EXPECT_EQ(left["log"], Answer(Strings{"unlink zaRivudu failed", "symlink zaRivudu failed"}));
  EXPECT_EQ(left["link"], nullptr);
}

// The Finder flags word of the item at path, or none when it has no Finder information.
std::optional<std::uint16_t> finderFlags(const std::string& path) {
  std::array<unsigned char, 32> info{};
  const ssize_t length =
      ::getxattr(path.c_str(), "user.com.apple.FinderInfo", info.data(), info.size());
  // A missing attribute gives -1, and a value of any other size is treated as no information
  // either.
  if (length != static_cast<ssize_t>(info.size())) return std::nullopt;
  // The flags are stored high byte first at offset 8, so bytes 0x04 and 0x00 read as 0x0400.
  return static_cast<std::uint16_t>(info[8] << 8 | info[9]);
}

// Tries a real write, since support for user attributes depends on the file system holding folder.
// A probe file that cannot be created also gives false.
bool keepsUserAttributes(const std::string& folder) {
  const std::string probe = folder + "/.xattr-probe";
  // The temporary stream closes at the end of this statement, leaving an empty file for setxattr
  // to find by path.
  std::ofstream(probe) << "";
  const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  ::unlink(probe.c_str());
  return kept;
}

TEST_F(HandOff, MarksThePrivateFolderInvisibleKeepingItsOtherFlags) {
  if (!keepsUserAttributes(tree.root())) GTEST_SKIP() << "no user extended attributes here";
  // private exists already, with the Finder's custom-icon flag (0x0400) and some extended info.
  tree.folder("volume/private");
  std::array<unsigned char, 32> before{};
  before[8] = 0x04;
  // A byte outside the flags word, to show that the rest of the 32 bytes is written back
  // unchanged.
  before[20] = 0x7f;
  ASSERT_EQ(::setxattr((volume() + "/private").c_str(), "user.com.apple.FinderInfo", before.data(),
                       before.size(), 0),
            0);

  const Answer left = run({"enter", "forward"})[1];

  ASSERT_EQ(left["result"], true);
  // The invisible bit 0x4000 is added to the existing 0x0400, giving 0x4400; overwriting the word
  // would leave 0x4000.
  EXPECT_EQ(finderFlags(volume() + "/private"), std::optional<std::uint16_t>(0x4400));
  std::array<unsigned char, 32> after{};
  ASSERT_EQ(::getxattr((volume() + "/private").c_str(), "user.com.apple.FinderInfo", after.data(),
                       after.size()),
            32);
  EXPECT_EQ(after[20], 0x7f);
  // A tmp folder with no Finder information counts as flags 0 and passes.
  EXPECT_NE(finderFlags(volume() + "/private/tmp").value_or(0) & 0x4000, 0x4000)
      << "only the private folder is hidden";
}

TEST_F(HandOff, HidesAPrivateFolderItMade) {
  if (!keepsUserAttributes(tree.root())) GTEST_SKIP() << "no user extended attributes here";

  run({"enter", "forward"});

  // With no earlier flags to keep, the invisible bit stands alone.
  EXPECT_EQ(finderFlags(volume() + "/private"), std::optional<std::uint16_t>(0x4000));
}

}  // namespace
}  // namespace host_tests
