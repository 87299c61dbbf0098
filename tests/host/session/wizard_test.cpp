// The wizard's steps over a pane double that answers as each case says and records what it is
// asked, with the pass under way and its end in the test's hands.
#include "host/session/wizard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/pane/doubles/fake_bundle_reader.h"
#include "tests/pane/doubles/fake_catalog_info.h"
#include "tests/pane/doubles/fake_dialogs.h"
#include "tests/pane/doubles/fake_file_system.h"
#include "tests/pane/doubles/fake_metadata_query.h"
#include "tests/pane/doubles/fake_notification_center.h"
#include "tests/pane/doubles/fake_pane_bundle.h"
#include "tests/pane/doubles/fake_system_log.h"
#include "tests/pane/doubles/journal.h"

namespace host {
namespace {

using Forward = Wizard::Forward;
using Step = Wizard::Step;

// What Continue did, in a word.
const char* said(Forward forward) {
  switch (forward) {
    case Forward::kMoved:
      return "moved";
    case Forward::kWaiting:
      return "waiting";
    case Forward::kRefused:
      return "refused";
  }
  // Reached only by a value outside the three enumerators. No case expects the empty word, so such
  // a move would fail its comparison.
  return "";
}

// What the wizard asks of its pane, in order; the pane lets the step be left while lets holds.
class RecordingPane : public platform::InstallerPane {
 public:
  RecordingPane(const platform::PaneServices& services, pane_doubles::Journal& journal)
      : InstallerPane(services, std::make_unique<pane_doubles::FakePaneBundle>(
                                    journal, std::map<std::string, std::string>{})) {}

  // The call is recorded before it is counted, so the number is the call's own place in heard,
  // from 1. Asked first it gives "Choose 1"; asked after title, enter 0 and exit 0 it gives
  // "Choose 4". A title kept from an earlier entry can thus be told from a new one.
  std::string title() override {
    heard.push_back("title");
    return "Choose " + std::to_string(heard.size());
  }
  // Going forward comes as 0 and going back as 1, as the cases below expect.
  void didEnterPane(std::int32_t direction) override {
    heard.push_back("enter " + std::to_string(direction));
  }
  // Recorded before the answer is given, so a refusal leaves its mark in heard just as a consent
  // does.
  bool shouldExitPane(std::int32_t direction) override {
    heard.push_back("exit " + std::to_string(direction));
    return lets;
  }
  std::string className() const override { return "RecordingPane"; }

  // Grows over the pane's whole life; a test that runs several wizards over one pane has to clear
  // it between them.
  std::vector<std::string> heard;
  bool lets = true;
};

// Gives a value-initialized reading for whatever place it is asked about, so no result here
// depends on links on the disk.
class NoLinks : public platform::HandOffLinkReader {
 public:
  platform::HandOffLinkReading read(const platform::HandOffPlace&,
                                    const platform::HandOffRules&) const override {
    return {};
  }
};

// The order of the members matters: each is built from ones declared above it, the journal first
// and the wizard last, and they are destroyed in reverse. Moving one up could hand a constructor
// something not yet built.
class WizardTest : public ::testing::Test {
 protected:
  pane_doubles::Journal journal;
  HostSection section{std::nullopt};
  pane_doubles::FakeNotificationCenter center{journal};
  pane_doubles::FakeMetadataQueries queries{journal, center};
  pane_doubles::FakeBundleReader reader{journal};
  pane_doubles::FakeAlertPanel alerts{journal};
  pane_doubles::FakeOpenPanels openPanels{journal};
  pane_doubles::FakeFileSystem fileSystem{journal};
  pane_doubles::FakeCatalogInfo catalog{journal};
  pane_doubles::FakeSystemLog log{journal};
  RecordingPane pane{
      {section, center, queries, reader, alerts, openPanels, fileSystem, catalog, log}, journal};
  NoLinks links;
  bool passUnderWay = false;
  // The lambda reads the flag through this each time it is called, so a test can start or end the
  // pass between two moves of the same wizard.
  Wizard wizard{pane, finder::builtInPane(), section, links, [this] { return passUnderWay; }};
};

// Each move: Continue or Go Back, with a pass under way or not, the pane letting the step be left
// or not. What each move gave, what the pane heard, and where the run stands at the end.
TEST_F(WizardTest, EachMoveAsksThePaneOnlyWhenItMayBeLeft) {
  // The defaults describe the plain move: no pass under way and a pane that consents. The named
  // moves below spell out only what differs from that.
  struct Move {
    const char* what;  // "forward" or "back"
    bool passUnderWay = false;
    bool paneLets = true;
  };
  const Move forward{"forward"}, back{"back"};
  const Move duringPass{"forward", true};
  const Move refused{"forward", false, false};
  const Move backRefused{"back", false, false};
  const Move backDuringPass{"back", true};
  const struct {
    const char* name;
    std::vector<Move> moves;
    // One word for each move, in order.
    std::vector<std::string> gave;
    // Moves that never reach the pane add nothing here: forward and then two Continues during a
    // pass give three words, but the pane hears only "title" and "enter 0".
    std::vector<std::string> paneHeard;
    Step step;
    // Finished in the cases where Continue has left the pane's step, even if the run then goes
    // back; cancelled in those where it has not.
    int status;
  } cases[] = {
      {"into the pane and on to the summary",
       {forward, forward},
       {"moved", "moved"},
       {"title", "enter 0", "exit 0"},
       Step::kSummary,
       kExitFinished},
      // Asked now, the pane would say nothing was found about copies it is about to list.
      {"a pass under way holds Continue without asking the pane",
       {forward, duringPass, duringPass},
       {"moved", "waiting", "waiting"},
       {"title", "enter 0"},
       Step::kPane,
       kExitCancelled},
      {"once the pass has ended the same Continue asks the pane",
       {forward, duringPass, forward},
       {"moved", "waiting", "moved"},
       {"title", "enter 0", "exit 0"},
       Step::kSummary,
       kExitFinished},
      {"a pane that refuses keeps the step and hands nothing off",
       {forward, refused},
       {"moved", "refused"},
       {"title", "enter 0", "exit 0"},
       Step::kPane,
       kExitCancelled},
      {"back from the pane, when the pane lets it",
       {forward, back},
       {"moved", "moved"},
       {"title", "enter 0", "exit 1"},
       Step::kIntroduction,
       kExitCancelled},
      {"back refused by the pane",
       {forward, backRefused},
       {"moved", "refused"},
       {"title", "enter 0", "exit 1"},
       Step::kPane,
       kExitCancelled},
      {"back does not wait for the pass",
       {forward, backDuringPass},
       {"moved", "moved"},
       {"title", "enter 0", "exit 1"},
       Step::kIntroduction,
       kExitCancelled},
      {"back from the summary enters the pane again, and the hand-off stands",
       {forward, forward, back},
       {"moved", "moved", "moved"},
       {"title", "enter 0", "exit 0", "title", "enter 1"},
       Step::kPane,
       kExitFinished},
      {"a pass under way holds only the pane's step",
       {duringPass, forward, duringPass, duringPass},
       {"moved", "moved", "moved", "refused"},
       {"title", "enter 0", "exit 0"},
       Step::kFinished,
       kExitFinished},
      {"nothing goes back from the introduction or the end",
       {back, forward, forward, forward, back},
       {"refused", "moved", "moved", "moved", "refused"},
       {"title", "enter 0", "exit 0"},
       Step::kFinished,
       kExitFinished},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pane outlives each case. Without this the calls of earlier cases would be compared too,
    // and the numbers in the titles would run on.
    pane.heard.clear();
    // A wizard of its own starts each case at the introduction. Pane and section are shared, so a
    // case that expects a cancelled end after a finished one also shows that the earlier end does
    // not carry over.
    Wizard fresh(pane, finder::builtInPane(), section, links, [this] { return passUnderWay; });
    std::vector<std::string> gave;
    for (const Move& move : c.moves) {
      // Both are set before every move, so a plain forward after a held one also ends the pass, as
      // the third case needs.
      passUnderWay = move.passUnderWay;
      pane.lets = move.paneLets;
      // Turned into a string to compare the text; comparing the two pointers would not.
      if (std::string(move.what) == "forward") {
        gave.push_back(said(fresh.goForward()));
      } else {
        // Going back answers only yes or no, so it is put into the words used for Continue;
        // "waiting" cannot come from here.
        gave.push_back(fresh.goBack() ? "moved" : "refused");
      }
    }
    EXPECT_EQ(gave, c.gave);
    EXPECT_EQ(pane.heard, c.paneHeard);
    EXPECT_EQ(fresh.step(), c.step);
    EXPECT_EQ(fresh.endStatus(), c.status);
  }
}

TEST_F(WizardTest, ForwardWaitsForThePassOnlyOnThePanesStep) {
  passUnderWay = true;
  EXPECT_FALSE(wizard.forwardWaitsForPass());
  // Moves although the pass is under way, since only the pane's step is held. The checks after it
  // are about the next step, hence the assertion that stops the test.
  ASSERT_EQ(wizard.goForward(), Forward::kMoved);
  EXPECT_TRUE(wizard.forwardWaitsForPass());
  passUnderWay = false;
  EXPECT_FALSE(wizard.forwardWaitsForPass());
  // The pass has to be over here, or Continue would give kWaiting and the summary would not be
  // reached.
  ASSERT_EQ(wizard.goForward(), Forward::kMoved);
  passUnderWay = true;
  EXPECT_FALSE(wizard.forwardWaitsForPass());
}

// The pane's step shows the title the pane gave on entering it, asked again on each entry.
TEST_F(WizardTest, ThePanesTitleIsAskedOnEachEntry) {
  EXPECT_EQ(wizard.stepTitle(), "Introduction");
  // Empty until the pane has been entered once.
  EXPECT_EQ(wizard.paneTitle(), "");
  ASSERT_EQ(wizard.goForward(), Forward::kMoved);
  EXPECT_EQ(wizard.stepTitle(), "Choose 1");
  ASSERT_EQ(wizard.goForward(), Forward::kMoved);
  EXPECT_EQ(wizard.stepTitle(), "Summary");
  ASSERT_TRUE(wizard.goBack());
  // The fourth thing the pane heard, after title, enter 0 and exit 0. Leaving the summary asks the
  // pane for no consent; that would have made it "Choose 5".
  EXPECT_EQ(wizard.stepTitle(), "Choose 4");
  EXPECT_EQ(wizard.paneTitle(), "Choose 4");
}

TEST_F(WizardTest, TheDestinationChangesOnlyOnTheIntroduction) {
  // The result is the reason for a refusal, so nullopt means that the destination was taken.
  EXPECT_EQ(wizard.setDestination(std::optional<std::string>("/")), std::nullopt);
  EXPECT_EQ(wizard.destination(), "/");
  ASSERT_EQ(wizard.goForward(), Forward::kMoved);
  EXPECT_EQ(wizard.setDestination(std::nullopt),
            "the destination changes only on the introduction");
  // The refused change left the earlier destination in place.
  EXPECT_EQ(wizard.destination(), "/");
  ASSERT_TRUE(wizard.goBack());
  // The argument nullopt clears the destination, while the nullopt expected back says that this
  // was accepted.
  EXPECT_EQ(wizard.setDestination(std::nullopt), std::nullopt);
  EXPECT_EQ(wizard.destination(), std::nullopt);
}

}  // namespace
}  // namespace host
