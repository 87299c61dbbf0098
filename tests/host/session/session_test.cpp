// The wizard over a pane the host has loaded, opened as every driver opens it.
#include "host/session/session.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "host/automation/script_dialogs.h"
#include "host/session/destination.h"
#include "host/session/host_section.h"
#include "platform/linux/posix_file_system.h"
#include "tests/platform/child_process.h"
#include "tests/support/bundle_tree.h"

namespace host {
namespace {

using Step = Wizard::Step;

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
                         controls.view(alerts, openPanels));
  }

  tests::BundleTree tree;
  std::ostringstream log;
  RecordingAlertPanel alerts;
  ScriptedOpenPanels openPanels;
  ModelControls controls;
};

// Asked while the pass gathers, the pane would say nothing was found about the copy it is about
// to list, so the wizard keeps the pane's step until the pass has ended.
TEST_F(SessionTest, ForwardFromThePaneWaitsForThePassUnderWay) {
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Wizard& wizard = opened.session->wizard();
  PaneHost& host = opened.session->host();

  EXPECT_FALSE(wizard.forwardWaitsForPass());
  ASSERT_TRUE(wizard.goForward());
  ASSERT_EQ(wizard.step(), Step::kPane);
  ASSERT_TRUE(host.gathering());
  EXPECT_TRUE(wizard.forwardWaitsForPass());
  EXPECT_FALSE(wizard.goForward());
  EXPECT_EQ(wizard.step(), Step::kPane);

  host.waitWhileGathering();
  EXPECT_FALSE(wizard.forwardWaitsForPass());
  EXPECT_TRUE(wizard.goForward());
  EXPECT_EQ(wizard.step(), Step::kSummary);
  EXPECT_EQ(wizard.chosenFolder(), tree.path("search/A"));
  EXPECT_TRUE(alerts.takeAlerts().empty());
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
  Wizard& wizard = opened.session->wizard();
  const std::string link = tree.path("to-volume");
  const Wizard::DestinationChoice asked = Wizard::findDestination(link);
  ASSERT_FALSE(asked.isOwnVolume());
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::symlink("/", link.c_str()), 0);
  EXPECT_TRUE(Wizard::findDestination(link).isOwnVolume());
  EXPECT_EQ(wizard.setDestination(asked), std::nullopt);
  EXPECT_EQ(wizard.destination(), tree.path("volume"));

  const Wizard::DestinationChoice missing = Wizard::findDestination(tree.path("nowhere"));
  EXPECT_EQ(wizard.setDestination(missing), "there is no such folder");
  EXPECT_EQ(wizard.destination(), tree.path("volume"));
}

// A person who continues while the pass gathers has not seen what it lists: the wizard waits for
// the pass and stays on the pane, so that the list is shown and asked about again.
TEST_F(SessionTest, APersonsForwardDuringThePassWaitsAndStaysToShowTheList) {
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Wizard& wizard = opened.session->wizard();
  PaneHost& host = opened.session->host();
  ASSERT_TRUE(wizard.goForward());
  ASSERT_TRUE(host.gathering());

  int waits = 0;
  const auto wait = [&] {
    ++waits;
    host.waitWhileGathering();
  };
  EXPECT_FALSE(wizard.goForwardWhenShown(wait));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(wizard.step(), Step::kPane);
  EXPECT_FALSE(host.gathering());
  EXPECT_EQ(controls.comboBox.indexOfSelectedItem(), 0);
  // Nothing handed off yet: the link is still to be made.
  EXPECT_FALSE(wizard.handOffAnswer().trusted());

  EXPECT_TRUE(wizard.goForwardWhenShown(wait));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(wizard.step(), Step::kSummary);
  EXPECT_TRUE(wizard.handOffAnswer().trusted());
}

// The rows every driver shows, from what the pane left behind read back through the checked reader.
TEST_F(SessionTest, TheSummaryShowsWhereTheInstallationGoesOn) {
  const Session::Opened opened = open();
  ASSERT_TRUE(opened.session) << opened.error;
  Wizard& wizard = opened.session->wizard();
  ASSERT_TRUE(wizard.goForward());
  opened.session->host().waitWhileGathering();
  ASSERT_TRUE(wizard.goForward());
  ASSERT_EQ(wizard.step(), Step::kSummary);

  using Kind = Wizard::SummaryRow::Kind;
  const std::vector<Wizard::SummaryRow> rows = wizard.summary();
  ASSERT_EQ(rows.size(), 5u);
  const std::string folder = tree.path("search/A");
  EXPECT_EQ(rows[0].value, folder);
  EXPECT_EQ(rows[0].kind, Kind::kPath);
  EXPECT_EQ(rows[1].value, wizard.linkPathOnDestination());
  EXPECT_EQ(rows[2].value, folder);
  EXPECT_EQ(rows[2].kind, Kind::kPath);
  EXPECT_EQ(rows[3].value, trustVerdict(wizard.handOffAnswer()));
  EXPECT_EQ(rows[3].kind, Kind::kVerdict);
  EXPECT_EQ(rows[4].kind, Kind::kAbsent);  // the log went to standard error
  for (const Wizard::SummaryRow& row : rows) EXPECT_FALSE(row.label.empty());
}

TEST_F(SessionTest, ABundleThatCannotBeLoadedOpensNothingAndSaysWhy) {
  const Session::Opened opened = Session::open(
      {.target = std::nullopt, .bundlePath = tree.path("missing.bundle"), .log = &log},
      controls.view(alerts, openPanels));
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
