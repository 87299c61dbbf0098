/*
 * Checks the pane's texts, selection handling, alerts and connections against doubles of its
 * controls and surroundings. A test builds a PaneFixture, drives the pane by discovery, browsing,
 * a choice or a direct call, and then looks at the state left in the doubles, at the journal where
 * they record their calls in order, or at both. Clearing the journal just before a step leaves
 * only that step's calls to check.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/pane/doubles/pane_fixture.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using ::testing::ElementsAre;
using namespace pane_doubles;

// Each text goes through the fixture's string table, so lookup and replacement are tested
// together. In "%%@" the first percent sign stays and the last two characters become the name;
// "%1$@" stays whole because its "%" and "@" are not adjacent.
TEST(LocalizedString, ReplacesEveryPlaceholderPlainly) {
  struct Case {
    std::string stored;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Choose %@", "Choose " + profile::name()},
      {"%@ or %@?", profile::name() + " or " + profile::name() + "?"},
      {"%@%@", profile::name() + profile::name()},
      {"No name here", "No name here"},
      // Not a format: only the two characters "%@" are special.
      {"100% %d %s %1$@ %%@", "100% %d %s %1$@ %" + profile::name()},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    PaneFixture f({{"Key", c.stored}});
    EXPECT_EQ(f.pane->GetLocalizedString("Key"), c.expected);
  }
}

// A table's 4 MiB of placeholders costs its length: putting the name in place of each one in turn
// moved the rest of the text each time, 52 s for half as many.
TEST(LocalizedString, ATextOfNothingButPlaceholdersCostsItsLength) {
  std::string placeholders;
  // The shift binds before the comparison: 2 << 20 is 2,097,152 rounds of two bytes each, which
  // makes the 4 MiB.
  for (int i = 0; i < 2 << 20; ++i) placeholders += "%@";
  PaneFixture f({{"Key", placeholders + "end"}});
  const auto started = std::chrono::steady_clock::now();
  const std::string text = f.pane->GetLocalizedString("Key");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // The 3 is the length of "end". A wrong size stops the test here, before substr and ends_with
  // look at a text of unknown length.
  ASSERT_EQ(text.size(), (2u << 20) * profile::name().size() + 3);
  EXPECT_EQ(text.substr(0, 2 * profile::name().size()), profile::name() + profile::name());
  EXPECT_TRUE(text.ends_with(profile::name() + "end"));
}

TEST(LocalizedString, AsksTheDefaultTableWithNoDefaultValue) {
  PaneFixture f;
  f.pane->GetLocalizedString("Browse");
  EXPECT_THAT(f.journal.entries(),
              ElementsAre("bundle.localizedStringForKey(Browse, <none>, <none>)"));
}

TEST(LocalizedString, AMissingKeyGivesTheKeyWithItsPlaceholdersReplaced) {
  // The empty map has to be passed explicitly, since a fixture built without arguments comes with
  // texts such as the one for PaneTitle.
  PaneFixture f(std::map<std::string, std::string>{});
  EXPECT_EQ(f.pane->GetLocalizedString("PaneTitle"), "PaneTitle");
  EXPECT_EQ(f.pane->GetLocalizedString("Missing %@"), "Missing " + profile::name());
}

// ElementsAre fixes the order as well as the calls: the combo box is locked and the button named
// before the pane's own title is looked up.
TEST(Title, PreparesBothControlsThenGivesThePaneTitle) {
  PaneFixture f;
  EXPECT_EQ(f.pane->title(), "Choose your copy of " + profile::name());
  EXPECT_FALSE(f.combo.selectable());
  EXPECT_EQ(f.button.title, "Browse...");
  EXPECT_THAT(f.journal.of({"combo.", "button.", "bundle."}),
              ElementsAre("combo.setSelectable(false)",
                          "bundle.localizedStringForKey(Browse, <none>, <none>)",
                          "button.setTitle(Browse...)",
                          "bundle.localizedStringForKey(PaneTitle, <none>, <none>)"));
}

TEST(Title, AskedAgainGivesTheSameAndLeavesTheControlsAsBefore) {
  PaneFixture f;
  const std::string first = f.pane->title();
  EXPECT_EQ(f.pane->title(), first);
  EXPECT_FALSE(f.combo.selectable());
  EXPECT_EQ(f.button.title, "Browse...");
  EXPECT_TRUE(f.combo.items().empty());
}

// Every test here starts with three folders listed and the first one, /A, both shown and stored in
// PPATH, so any change from /A is the work of the step under test.
class InstallationChanged : public ::testing::Test, protected PaneFixture {
 protected:
  void SetUp() override { discover({"/A/InDesign.app", "/B/InDesign.app", "/C/InDesign.app"}); }
};

// Index 2 is the third folder, /C. The "dict." filter is there to prove an absence: a choice is
// only displayed, and nothing touches the dictionary that a store would go through.
TEST_F(InstallationChanged, ShowsTheChosenFolderTooltipFirstAndLeavesPPATH) {
  journal.clear();
  userChooses(2);
  EXPECT_EQ(combo.toolTip(), "/C");
  EXPECT_EQ(cell.title, "/C");
  EXPECT_EQ(ppath(), "/A");
  EXPECT_THAT(journal.of({"combo.setToolTip", "cell.", "dict."}),
              ElementsAre("combo.setToolTip(/C)", "cell.setTitle(/C)"));
}

TEST_F(InstallationChanged, WithNothingSelectedChangesNothing) {
  journal.clear();
  userChooses(-1);
  EXPECT_EQ(combo.toolTip(), "/A");
  EXPECT_EQ(cell.title, "/A");
  EXPECT_EQ(ppath(), "/A");
  // Equal values alone would not tell an untouched control from one that was set to /A again; the
  // counts do.
  EXPECT_EQ(journal.count("combo.setToolTip"), 0u);
  EXPECT_EQ(journal.count("cell."), 0u);
}

// The list's invariant rules such an index out, but a combo box out of step with mBundles must not
// bring the pane down: every operation treats the index as no selection.
TEST_F(InstallationChanged, AnIndexWithoutAFolderCountsAsNoSelection) {
  // With three folders the valid indexes are 0 to 2, so 3 is the first one past the end and 1000
  // is far beyond it.
  for (const long index : {3L, 1000L}) {
    SCOPED_TRACE(index);
    combo.reportSelectedIndex(index);
    journal.clear();
    pane->sendAction("installationChanged:", combo);
    EXPECT_EQ(combo.toolTip(), "/A");
    EXPECT_EQ(cell.title, "/A");
    EXPECT_EQ(journal.count("combo.setToolTip"), 0u);
  }
}

TEST(OutOfRangeSelection, LeavingKeepsPPATHAndLinksToIt) {
  PaneFixture f;
  f.discover({"/A/InDesign.app"});
  // The only folder has index 0, so 1 points just past the list and leaving must fall back on the
  // stored path.
  f.combo.reportSelectedIndex(1);
  EXPECT_TRUE(f.pane->shouldExitPane(0));
  EXPECT_EQ(f.ppath(), "/A");
  EXPECT_EQ(f.fileSystem.links.at(profile::linkTail()), "/A");
}

TEST(OutOfRangeSelection, ADiscoveryPassShowsAndStoresNothing) {
  PaneFixture f;
  // The index is set before discovery, so the pass fills the list with one entry while the combo
  // box already claims a fifth.
  f.combo.reportSelectedIndex(4);
  f.discover({"/A/InDesign.app"});
  EXPECT_EQ(f.combo.items().size(), 1u);
  EXPECT_EQ(f.combo.toolTip(), std::nullopt);
  EXPECT_EQ(f.cell.title, "");
  EXPECT_EQ(f.ppath(), std::nullopt);
}

TEST(OutOfRangeSelection, ABrowseAddsTheEntryButShowsNothing) {
  PaneFixture f;
  f.reader.add(application("/A/InDesign.app"));
  f.combo.reportSelectedIndex(7);
  f.browseTo("/A/InDesign.app");
  EXPECT_THAT(f.combo.items(), ElementsAre(profile::name()));
  // The combo box shows the application's name while mBundles keeps its folder at the same
  // position, so both must grow together even when nothing is displayed.
  EXPECT_THAT(*f.pane->mBundles, ElementsAre("/A"));
  EXPECT_EQ(f.combo.toolTip(), std::nullopt);
  EXPECT_EQ(f.cell.title, "");
}

// The steps raise the four alerts in the order expected below: leaving with nothing listed,
// browsing to a bundle with a foreign identifier, browsing to the same application a second time,
// and leaving when the link cannot be made. The first browse to /A raises none.
TEST(PaneAlert, EveryAlertHasLocalizedTextsAndNoCaptions) {
  PaneFixture f;
  f.pane->shouldExitPane(0);  // nothing listed
  f.reader.add(application("/A/InDesign.app"));
  f.reader.add(
      application("/B/Other.app", profile::version(), kPackageTypeAPPL, "com.example.other"));
  f.browseTo("/B/Other.app");
  f.browseTo("/A/InDesign.app");
  f.browseTo("/A/InDesign.app");
  f.fileSystem.replaceFault = platform::LinkFault::kLinkNotMade;
  f.pane->shouldExitPane(0);

  EXPECT_THAT(f.alerts.shown,
              ElementsAre(kNoAppSelected, kAppNotSelected, kAppAlreadyExists, kLinkFailed));
  const std::vector<std::string> shown = f.journal.of({"alert("});
  ASSERT_EQ(shown.size(), 4u);
  for (const std::string& entry : shown) {
    EXPECT_TRUE(entry.ends_with(" | <none> | <none> | <none>)")) << entry;
  }
}

TEST(Connections, OnlyThePaneOwnNamesConnect) {
  PaneFixture f;
  EXPECT_EQ(f.pane->className(), profile::className());
  EXPECT_TRUE(f.pane->connectOutlet("uiCSInstallations", f.combo));
  EXPECT_TRUE(f.pane->connectOutlet("uiBrowseBtn", f.button));
  EXPECT_TRUE(f.pane->connectOutlet("mPathOfSelectedApp", f.cell));
  // A name of one control type does not take another type.
  EXPECT_FALSE(f.pane->connectOutlet("uiCSInstallations", f.button));
  EXPECT_FALSE(f.pane->connectOutlet("uiBrowseBtn", f.cell));
  EXPECT_FALSE(f.pane->connectOutlet("mPathOfSelectedApp", f.combo));
  EXPECT_FALSE(f.pane->connectOutlet("uiBrowseButton", f.button));
  // The colon is part of an action's name, so the same word without it is refused.
  EXPECT_FALSE(f.pane->sendAction("installationChanged", f.combo));
  EXPECT_FALSE(f.pane->sendAction("browseBtnClicked:", f.button));
  // Connecting, whether accepted or refused, makes no call on a control.
  EXPECT_TRUE(f.journal.entries().empty());
}

// Each handler is recognised by a call it makes: the browse action opens a panel, and the
// selection action asks the combo box for its index.
TEST(Connections, TheActionsReachTheirHandlers) {
  PaneFixture f;
  EXPECT_TRUE(f.pane->sendAction("browseBtnClick:", f.button));
  EXPECT_EQ(f.journal.count("openPanels.openPanel()"), 1u);
  EXPECT_TRUE(f.pane->sendAction("installationChanged:", f.combo));
  EXPECT_EQ(f.journal.count("combo.indexOfSelectedItem()"), 1u);
}

}  // namespace
