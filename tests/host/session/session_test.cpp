// The wizard over a pane the host has loaded, opened as every driver opens it.
#include "host/session/session.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/automation/script_dialogs.h"
#include "host/session/target_volume.h"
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
    std::string problem;
    return Session::open({.target = canonicalFolder(tree.path("volume"), problem),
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
  EXPECT_EQ(rows[1].value, wizard.handOffLinkPath());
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

}  // namespace
}  // namespace host
