/*
 * Drives browsing for an application against test doubles and checks what the choice leaves behind
 * in the alerts, the combo box, mBundles, the text cell and PPATH. A test fills the reader with
 * bundles, gives the file panel's answer and then reads the doubles' state. The journal records
 * calls in order, so it is cleared before a step whose calls are judged. An accepted choice is
 * appended and selected at once, a refused one changes none of that, and PPATH waits until the
 * pane is left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/pane/doubles/pane_fixture.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace pane_doubles;

TEST(Browse, SetsThePanelUpForOneFileAndNothingElse) {
  PaneFixture f;
  // Response 0 ends the browse after runModal, so the journal holds the set-up calls alone; the
  // options have to be set before the panel runs.
  f.browse({0, {}});
  EXPECT_THAT(f.journal.of({"openPanels.", "panel."}),
              ElementsAre("openPanels.openPanel()", "panel.setCanChooseFiles(true)",
                          "panel.setAllowsMultipleSelection(false)",
                          "panel.setCanChooseDirectories(false)", "panel.runModal()"));
}

// A pane listing /A and /B, with /B chosen, as each refusal must leave it.
class BrowseRefusal : public ::testing::Test {
 protected:
  struct Case {
    std::string name;
    PanelAnswer answer;
    std::optional<platform::BundleFacts> bundle;  // what the reader opens at the chosen path
    // None means the browse is refused without a word to the user.
    std::optional<Alert> alert;
  };

  // The second entry is chosen first because a pass selects entry 0, so a refusal that reselected
  // or rebuilt the list would show. Clearing the journal afterwards leaves the browse's own calls,
  // none of which may touch the combo box, the cell or the dictionary.
  static void expectRefused(const Case& c) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    f.discover({"/A/InDesign.app", "/B/InDesign.app"});
    f.userChooses(1);
    // A case with a bundle needs a path as well: at(0) throws on an empty answer.
    if (c.bundle) f.reader.bundles[c.answer.paths.at(0)] = *c.bundle;
    f.journal.clear();
    f.browse(c.answer);

    if (c.alert) {
      EXPECT_THAT(f.alerts.shown, ElementsAre(*c.alert));
    } else {
      EXPECT_THAT(f.alerts.shown, IsEmpty());
    }
    EXPECT_THAT(f.combo.items(), ElementsAre(profile::name(), profile::name() + " (1)"));
    EXPECT_THAT(*f.pane->mBundles, ElementsAre("/A", "/B"));
    EXPECT_EQ(f.combo.selected(), 1);
    EXPECT_EQ(f.combo.toolTip(), "/B");
    EXPECT_EQ(f.cell.title, "/B");
    EXPECT_THAT(f.journal.of({"combo.add", "combo.select", "combo.setToolTip", "cell.", "dict."}),
                IsEmpty());
  }
};

TEST_F(BrowseRefusal, InTheOrderOfTheChecks) {
  const PanelAnswer chooseX{1, {"/X/InDesign.app"}};
  const PanelAnswer chooseA{1, {"/A/InDesign.app"}};
  // The alert tells which check answered. An unsupported copy in the listed /A gives
  // kAppNotSelected, so support is judged before duplicates. The cancelled case carries a bundle
  // that would qualify, so the response alone refuses it. Duplicates go by folder and ignore case
  // here, where the test sets no folder identities: /b matches /B, and a second application in /A
  // is refused too.
  const std::vector<Case> cases = {
      {"cancelled", {0, {"/X/InDesign.app"}}, application("/X/InDesign.app"), std::nullopt},
      {"any other response",
       {2, {"/X/InDesign.app"}},
       application("/X/InDesign.app"),
       std::nullopt},
      {"confirmed without an item", {1, {}}, std::nullopt, std::nullopt},
      {"a plain file opens no bundle", chooseX, std::nullopt, kAppNotSelected},
      {"a plain folder has no identifier", chooseX,
       application("/X/InDesign.app", std::nullopt, 0, std::nullopt), kAppNotSelected},
      {"no version string", chooseX, application("/X/InDesign.app", std::nullopt), kAppNotSelected},
      {"another identifier", chooseX,
       application("/X/InDesign.app", profile::version(), kPackageTypeAPPL, "com.example.editor"),
       kAppNotSelected},
      {"version below", chooseX, application("/X/InDesign.app", profile::earlierVersion()),
       kAppNotSelected},
      {"version above", chooseX, application("/X/InDesign.app", profile::laterVersion()),
       kAppNotSelected},
      {"not supported comes before already listed", chooseA,
       application("/A/InDesign.app", profile::earlierVersion()), kAppNotSelected},
      {"already listed", chooseA, application("/A/InDesign.app"), kAppAlreadyExists},
      {"already listed in other letter case",
       {1, {"/b/" + profile::otherCase(profile::keyword()) + ".app"}},
       application("/b/" + profile::otherCase(profile::keyword()) + ".app"),
       kAppAlreadyExists},
      {"another application in a listed folder",
       {1, {"/A/" + profile::keyword() + " Server.app"}},
       application("/A/" + profile::keyword() + " Server.app"),
       kAppAlreadyExists},
  };
  for (const Case& c : cases) expectRefused(c);
}

// Both version bounds are included, and the package type is left aside, which a discovery pass
// does not do. In the last case the reader returns for /X/InDesign.app a bundle whose own path is
// /Real/InDesign.app, and /Real is what gets listed.
TEST(Browse, AcceptsByIdentityAndVersionWhateverThePackageType) {
  struct Case {
    std::string name;
    platform::BundleFacts bundle;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"identifier in other letter case",
       application("/X/InDesign.app", profile::version(), kPackageTypeAPPL, profile::idOtherCase()),
       "/X"},
      {"lowest version", application("/X/InDesign.app", profile::lowestVersion()), "/X"},
      {"highest version", application("/X/InDesign.app", profile::highestVersion()), "/X"},
      {"another package type", application("/X/InDesign.app", profile::version(), kFMWK), "/X"},
      {"no package type", application("/X/InDesign.app", profile::version(), 0), "/X"},
      {"the folder is the bundle's own location's", application("/Real/InDesign.app"), "/Real"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    f.reader.bundles["/X/InDesign.app"] = c.bundle;
    f.browseTo("/X/InDesign.app");
    EXPECT_THAT(f.alerts.shown, IsEmpty());
    EXPECT_THAT(f.combo.items(), ElementsAre(profile::name()));
    // Guards the dereference below; a fatal failure ends the test, so the remaining cases are not
    // run.
    ASSERT_TRUE(f.pane->mBundles);
    EXPECT_THAT(*f.pane->mBundles, ElementsAre(c.folder));
  }
}

// Where the file system tells case apart, a folder that differs from a listed one in case alone
// is another folder (nobody's, in the attack this guards against) and is listed beside it, also
// while nobody has theirs moved aside; where the two spellings lead to one folder it is already
// listed.
TEST(Browse, AFolderThatDiffersInCaseAloneIsAlreadyListedOnlyWhereItIsTheSameFolder) {
  const struct {
    const char* name;
    std::optional<platform::FolderIdentity> variant;  // none: no folder there when browsing
    bool added;
  } cases[] = {
      {"another folder", platform::FolderIdentity{1, 2}, true},
      {"another folder, moved aside for the moment", std::nullopt, true},
      {"the same folder", platform::FolderIdentity{1, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    // The reader knows both bundles in each case, so the folder identities alone decide. In the
    // second case the entry already listed has no identity while the newcomer has {1, 1}, and that
    // counts as a different folder instead of falling back on the spelling.
    f.fileSystem.folderIdentities = {{"/V/Applications/Acme", {1, 1}}};
    if (c.variant) f.fileSystem.folderIdentities["/V/APPLICATIONS/Acme"] = *c.variant;
    f.reader.add(application("/V/Applications/Acme/InDesign.app"));
    f.reader.add(application("/V/APPLICATIONS/Acme/InDesign.app"));
    f.browseTo("/V/APPLICATIONS/Acme/InDesign.app");
    f.browseTo("/V/Applications/Acme/InDesign.app");
    if (c.added) {
      EXPECT_THAT(f.alerts.shown, IsEmpty());
      EXPECT_THAT(*f.pane->mBundles, ElementsAre("/V/APPLICATIONS/Acme", "/V/Applications/Acme"));
      EXPECT_EQ(f.combo.selected(), 1);
      EXPECT_EQ(f.cell.title, "/V/Applications/Acme");
    } else {
      EXPECT_THAT(f.alerts.shown, ElementsAre(kAppAlreadyExists));
      EXPECT_THAT(*f.pane->mBundles, ElementsAre("/V/APPLICATIONS/Acme"));
    }
  }
}

TEST(Browse, AppendsNumberedEntriesAndShowsEachAsItIsSelected) {
  PaneFixture f;
  for (const char* folder : {"/A", "/B", "/C"}) {
    f.reader.add(application(std::string(folder) + "/InDesign.app"));
  }

  f.browseTo("/A/InDesign.app");  // an empty list: no discovery pass has run
  EXPECT_THAT(f.combo.items(), ElementsAre(profile::name()));
  EXPECT_EQ(f.combo.selected(), 0);
  EXPECT_EQ(f.cell.title, "/A");

  f.browseTo("/B/InDesign.app");
  f.journal.clear();
  f.browseTo("/C/InDesign.app");
  EXPECT_THAT(f.combo.items(),
              ElementsAre(profile::name(), profile::name() + " (1)", profile::name() + " (2)"));
  EXPECT_THAT(*f.pane->mBundles, ElementsAre("/A", "/B", "/C"));
  EXPECT_EQ(f.combo.selected(), 2);
  EXPECT_EQ(f.combo.toolTip(), "/C");
  EXPECT_EQ(f.cell.title, "/C");
  // The item has to exist before index 2 can be selected, and the tooltip and cell follow the
  // selection. No dictionary call appears: adding an entry leaves PPATH as it was.
  EXPECT_THAT(
      f.journal.of({"combo.add", "combo.select", "combo.setToolTip", "cell.", "dict."}),
      ElementsAre("combo.addItemWithObjectValue(" + profile::name() + " (2))",
                  "combo.selectItemAtIndex(2)", "combo.setToolTip(/C)", "cell.setTitle(/C)"));
}

TEST(Browse, LeavesPPATHAndTheDisplayListToDiscovery) {
  PaneFixture f;
  f.discover({"/A/InDesign.app"});
  f.reader.add(application("/B/InDesign.app"));
  f.browseTo("/B/InDesign.app");
  EXPECT_EQ(f.ppath(), "/A");
  // mDisplayList holds the names the pass gave, so after a browse it is one shorter than the combo
  // box.
  EXPECT_THAT(*f.pane->mDisplayList, ElementsAre(profile::name()));
  EXPECT_THAT(f.combo.items(), ElementsAre(profile::name(), profile::name() + " (1)"));
  EXPECT_EQ(f.cell.title, "/B");
  // The choice reaches PPATH when the pane is left.
  EXPECT_TRUE(f.pane->shouldExitPane(1));
  EXPECT_EQ(f.ppath(), "/B");
}

}  // namespace
