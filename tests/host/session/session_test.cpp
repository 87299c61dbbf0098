// The session over a pane the host has loaded, opened as every driver opens it.
#include "host/session/session.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/automation/script_dialogs.h"
#include "host/session/destination.h"
#include "host/session/host_section.h"
#include "platform/linux/posix_file_system.h"
#include "tests/platform/child_process.h"
#include "tests/support/bundle_tree.h"

namespace host {
namespace {

using Forward = Session::Forward;
using Step = Session::Step;

// A panel the person cancels.
class CancelledPanel : public platform::OpenPanel {
 public:
  void setCanChooseFiles(bool) override {}
  void setAllowsMultipleSelection(bool) override {}
  void setCanChooseDirectories(bool) override {}
  int runModal() override { return 0; }
  std::vector<platform::URL> URLs() const override { return {}; }
};

// A driver's parts as a test holds them: alerts recorded, each open panel's start folder kept and
// the panel cancelled.
class TestParts final : public ModelParts {
 public:
  platform::AlertPanel& alertPanel() override { return alerts; }
  std::unique_ptr<platform::OpenPanel> openPanel(const std::string& startFolder) override {
    startFolders.push_back(startFolder);
    return std::make_unique<CancelledPanel>();
  }

  RecordingAlertPanel alerts;
  std::vector<std::string> startFolders;
};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    tree.folder("volume/Applications");
    tree.bundle("search/A/InDesign.app");
  }

  Session::Opened open() {
    return Session::open({.target = namedFolder(tree.path("volume")).folder,
                          .searchRoots = {tree.path("search")},
                          .bundlePath = PANE_BUNDLE,
                          .log = &log},
                         std::make_unique<TestParts>());
  }

  tests::BundleTree tree;
  std::ostringstream log;
};

// Asked while the pass gathers, the pane would say nothing was found about the copy it is about
// to list, so the session keeps the pane's step until the pass has ended.
TEST_F(SessionTest, ForwardFromThePaneWaitsForThePassUnderWay) {
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Session& session = *opened.session;

  EXPECT_FALSE(session.forwardWaits());
  ASSERT_EQ(session.goForward(), Forward::kMoved);
  ASSERT_EQ(session.step(), Step::kPane);
  ASSERT_TRUE(session.progress().gathering);
  EXPECT_TRUE(session.forwardWaits());
  EXPECT_EQ(session.goForward(), Forward::kWaiting);
  EXPECT_EQ(session.step(), Step::kPane);

  session.waitWhileGathering();
  EXPECT_FALSE(session.forwardWaits());
  EXPECT_FALSE(session.progress().gathering);
  EXPECT_EQ(session.goForward(), Forward::kMoved);
  EXPECT_EQ(session.step(), Step::kSummary);
  EXPECT_EQ(session.chosenFolder(), tree.path("search/A"));
  EXPECT_TRUE(session.parts<TestParts>().alerts.takeAlerts().empty());
}

// Which destination is this computer's own volume is judged on the folder found, and that folder
// is what the wizard then takes: a link swapped for one to the root folder after the user was
// asked about another folder does not take the installation there unasked.
TEST_F(SessionTest, TheOwnVolumeIsJudgedOnTheFolderFoundAndThatFolderIsTaken) {
  tree.link("to-root", "/").link("to-volume", tree.path("volume"));
  const struct {
    std::optional<std::string> typed;
    bool ownVolume;
    bool found;
  } cases[] = {
      {std::nullopt, true, true},
      {"/", true, true},
      {"//./", true, true},
      {tree.path("to-root"), true, true},
      {tree.path("volume"), false, true},
      {tree.path("to-volume/.."), false, true},
      {tree.path("nowhere"), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.value_or("none"));
    const Wizard::DestinationChoice choice = Wizard::findDestination(c.typed);
    EXPECT_EQ(choice.isOwnVolume(), c.ownVolume);
    EXPECT_EQ(!choice.problem, c.found);
  }

  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Session& session = *opened.session;
  const std::string link = tree.path("to-volume");
  const Wizard::DestinationChoice asked = Wizard::findDestination(link);
  ASSERT_FALSE(asked.isOwnVolume());
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::symlink("/", link.c_str()), 0);
  EXPECT_TRUE(Wizard::findDestination(link).isOwnVolume());
  EXPECT_EQ(session.setDestination(asked), std::nullopt);
  EXPECT_EQ(session.destination(), tree.path("volume"));

  const Wizard::DestinationChoice missing = Wizard::findDestination(tree.path("nowhere"));
  EXPECT_EQ(session.setDestination(missing), "there is no such folder");
  EXPECT_EQ(session.destination(), tree.path("volume"));
}

// A person who continues while the pass gathers has not seen what it lists: Continue waits, the
// driver shows the wait while the session serves the run loop, and the step stays, so that the
// list is shown and asked about again.
TEST_F(SessionTest, APersonsForwardDuringThePassWaitsAndStaysToShowTheList) {
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Session& session = *opened.session;
  ASSERT_EQ(session.goForward(), Forward::kMoved);
  ASSERT_TRUE(session.progress().gathering);

  ASSERT_EQ(session.goForward(), Forward::kWaiting);
  int ticks = 0;
  session.waitForPass(10, [&] { ++ticks; });
  EXPECT_GE(ticks, 1);
  EXPECT_EQ(session.step(), Step::kPane);
  EXPECT_FALSE(session.progress().gathering);
  EXPECT_EQ(session.list().selected, 0);
  // Nothing handed off yet: the link is still to be made.
  EXPECT_FALSE(session.handOffAnswer().trusted());

  // No pass under way: nothing to wait for.
  ticks = 0;
  session.waitForPass(10, [&] { ++ticks; });
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(session.goForward(), Forward::kMoved);
  EXPECT_EQ(session.step(), Step::kSummary);
  EXPECT_TRUE(session.handOffAnswer().trusted());
}

// A driver that shows no list has nothing to show first: its Continue waits for the pass and goes
// on, off the pane's step as any Continue does.
TEST_F(SessionTest, AForwardThatShowsNoListWaitsForThePassAndGoesOn) {
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Session& session = *opened.session;
  ASSERT_EQ(session.goForwardAfterPass(), Forward::kMoved);
  ASSERT_TRUE(session.progress().gathering);

  EXPECT_EQ(session.goForwardAfterPass(), Forward::kMoved);
  EXPECT_FALSE(session.progress().gathering);
  EXPECT_EQ(session.step(), Step::kSummary);
  EXPECT_EQ(session.chosenFolder(), tree.path("search/A"));
  EXPECT_EQ(session.goForwardAfterPass(), Forward::kMoved);
  EXPECT_EQ(session.step(), Step::kFinished);
}

// The list as every driver draws it, and what the person does to it through the session: a
// choice of no entry sends nothing, typed text leaves no entry chosen, and Browse opens where
// browsing starts for the destination of the moment.
TEST_F(SessionTest, TheListIsDrawnAndChosenFromThroughTheSession) {
  tree.bundle("search/B/InDesign.app").folder("other");
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Session& session = *opened.session;
  TestParts& parts = session.parts<TestParts>();
  ASSERT_EQ(session.goForwardAfterPass(), Forward::kMoved);
  session.waitWhileGathering();

  InstallationList list = session.list();
  EXPECT_EQ(list.folders, (std::vector<std::string>{tree.path("search/A"), tree.path("search/B")}));
  EXPECT_EQ(list.names, parts.controls.comboBox.items());
  ASSERT_EQ(list.names.size(), 2u);
  EXPECT_EQ(list.selected, 0);

  for (const long none : {-1L, 2L}) {
    EXPECT_FALSE(session.choose(none)) << none;
    EXPECT_EQ(session.list().selected, 0);
    EXPECT_EQ(parts.controls.pathCell.title(), tree.path("search/A"));
  }
  EXPECT_TRUE(session.choose(1));
  EXPECT_EQ(session.list().selected, 1);
  EXPECT_EQ(parts.controls.pathCell.title(), tree.path("search/B"));

  session.type("typed");
  EXPECT_EQ(session.list().selected, -1);
  EXPECT_EQ(parts.controls.comboBox.stringValue(), "typed");

  session.browse();
  ASSERT_TRUE(session.goBack());
  ASSERT_EQ(session.setDestination(std::optional<std::string>(tree.path("other"))), std::nullopt);
  ASSERT_EQ(session.goForward(), Forward::kMoved);
  session.browse();
  EXPECT_EQ(parts.startFolders,
            (std::vector<std::string>{tree.path("volume/Applications"), tree.path("other")}));
  EXPECT_TRUE(parts.alerts.takeAlerts().empty());
}

// The count a driver shows while the pass gathers, with the number written as the driver writes
// numbers.
TEST(SearchProgress, CountsTheFoldersLookedAtInTheDriversDigits) {
  EXPECT_EQ((SearchProgress{true, 1}).countText(), "1 folder looked at");
  EXPECT_EQ((SearchProgress{true, 1234}).countText(), "1234 folders looked at");
  EXPECT_EQ((SearchProgress{true, 1234}).countText("1,234"), "1,234 folders looked at");
}

// The rows every driver shows, from what the pane left behind read back through the checked reader.
TEST_F(SessionTest, TheSummaryShowsWhereTheInstallationGoesOn) {
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Session& session = *opened.session;
  ASSERT_EQ(session.goForward(), Forward::kMoved);
  session.waitWhileGathering();
  ASSERT_EQ(session.goForward(), Forward::kMoved);
  ASSERT_EQ(session.step(), Step::kSummary);

  using Kind = Wizard::SummaryRow::Kind;
  const std::vector<Wizard::SummaryRow> rows = session.summary();
  ASSERT_EQ(rows.size(), 5u);
  const std::string folder = tree.path("search/A");
  EXPECT_EQ(rows[0].value, folder);
  EXPECT_EQ(rows[0].kind, Kind::kPath);
  EXPECT_EQ(rows[1].value, session.linkPathOnDestination());
  EXPECT_EQ(rows[2].value, folder);
  EXPECT_EQ(rows[2].kind, Kind::kPath);
  EXPECT_EQ(rows[3].value, trustVerdict(session.handOffAnswer()));
  EXPECT_EQ(rows[3].kind, Kind::kVerdict);
  EXPECT_EQ(rows[4].kind, Kind::kAbsent);  // the log went to standard error
  for (const Wizard::SummaryRow& row : rows) EXPECT_FALSE(row.label.empty());
}

TEST_F(SessionTest, ABundleThatCannotBeLoadedOpensNothingAndSaysWhy) {
  const Session::Opened opened = Session::open(
      {.target = std::nullopt, .bundlePath = tree.path("missing.bundle"), .log = &log},
      std::make_unique<TestParts>());
  EXPECT_FALSE(opened.session);
  EXPECT_FALSE(opened.error.empty());
  EXPECT_EQ(opened.error.find('\n'), std::string::npos);
}

// The destination is looked up in any letter case, as the pane keeps a volume, and the folder
// opened must still be the one chosen: where case tells two folders apart, the other is refused,
// and so is a path at which nothing was chosen.
TEST(ChosenVolume, IsLookedUpInAnyCaseAndMustStillBeTheFolderChosen) {
  tests::BundleTree tree;
  tree.folder("Volumes/Data").folder("Volumes/DATA").link("Volumes/data", "Data");
  HostInstallerState state;
  state.setTargetVolume(namedFolder(tree.path("Volumes/Data")).folder);
  ASSERT_TRUE(state.choseFolders());
  platform::PosixFileSystem fileSystem(&state);
  EXPECT_NE(fileSystem.openFolder(tree.path("Volumes/Data")), nullptr);
  EXPECT_EQ(fileSystem.openFolder(tree.path("Volumes/DATA")), nullptr) << "another folder";
  EXPECT_EQ(fileSystem.openFolder(tree.path("Volumes/data")), nullptr) << "a link";
  EXPECT_EQ(fileSystem.openFolder(tree.path("Volumes")), nullptr) << "not chosen";
  state.setTargetVolume(std::nullopt);
  EXPECT_NE(fileSystem.openFolder(tree.path("Volumes/DATA")), nullptr) << "nothing chosen";
}

// Where two spellings that differ in case alone lead to one folder, as on a file system that
// ignores case (here a bind mount shows the folder under both), the volume the pane kept under
// the first is the folder chosen under the second, and the hand-off opens it.
TEST(ChosenVolume, OneFolderUnderTwoSpellingsOpensUnderEither) {
  tests::BundleTree tree;
  tree.folder("Volumes/Data").folder("Volumes/DATA");
  const std::string data = tree.path("Volumes/Data");
  const std::string shown = tree.path("Volumes/DATA");
  using platform::testing::ChildOutcome;
  const ChildOutcome outcome = platform::testing::runInChild([&](std::string& skipReason) {
    if (!platform::testing::enterOwnMountNamespace(
            platform::testing::MountNamespace::kInUserNamespace, skipReason)) {
      return std::string();
    }
    if (::mount(data.c_str(), shown.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      skipReason = std::string("cannot bind-mount: ") + std::strerror(errno);
      return std::string();
    }
    std::string findings;
    for (const auto& [chosen, opened] : {std::pair{shown, data}, std::pair{data, shown}}) {
      HostInstallerState state;
      state.setTargetVolume(namedFolder(chosen).folder);
      platform::PosixFileSystem fileSystem(&state);
      findings += fileSystem.openFolder(opened) ? "opened " : "refused ";
    }
    return findings;
  });
  if (outcome.kind == ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
  ASSERT_EQ(outcome.kind, ChildOutcome::Kind::kRan) << outcome.text;
  EXPECT_EQ(outcome.text, "opened opened ");
}

}  // namespace
}  // namespace host
