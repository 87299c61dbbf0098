/*
 * Follows a discovery pass from entering the pane to the end of its metadata query, with doubles
 * in place of the system. enter either keeps the present list or resets it and starts the query;
 * finishGathering delivers the finish, upon which the pane reads the results, lists the qualifying
 * folders and may select the first. With no results at all it scans the target volume's
 * Applications folder instead. The combo box and mBundles must stay in step, and entries the user
 * browsed to before the finish keep their place and selection.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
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

// Inheriting the fixture gives the tests its members directly, with a fresh pane per test. Tests
// that need a new pane for each case sit in DiscoveryCases instead, since GoogleTest does not
// allow TEST and TEST_F in one suite.
class Discovery : public ::testing::Test, protected PaneFixture {
 protected:
  // Each item i shows folder i when chosen: the combo box and mBundles are one list.
  void expectListInStep() {
    ASSERT_TRUE(pane->mBundles);
    ASSERT_EQ(combo.items().size(), pane->mBundles->size());
    for (long i = 0; i < static_cast<long>(combo.items().size()); ++i) {
      // Choosing an item moves the selection, so the helper belongs after a test's other checks.
      userChooses(i);
      EXPECT_EQ(cell.title, (*pane->mBundles)[static_cast<std::size_t>(i)]);
    }
  }
};

TEST(DiscoveryCases, TheVolumePrefixDecidesWhereTheFallbackScanReads) {
  struct Case {
    std::optional<std::string> volume;
    std::string prefix;
  };
  // A volume of at most one character gives an empty prefix, counted in characters: the two bytes
  // of \xC3\xA9 are one, while // is two and is kept. The prefix is joined as it stands, so
  // /Volumes/Data/ is read as /Volumes/Data//Applications.
  const std::vector<Case> cases = {
      {std::nullopt, ""},
      {"/", ""},
      {"", ""},
      {"\xC3\xA9", ""},  // one character, two bytes
      {"/Volumes/Data", "/Volumes/Data"},
      {"/Volumes/Data/", "/Volumes/Data/"},  // no separator removed
      {"//", "//"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume.value_or("<none>"));
    PaneFixture f;
    f.enter(c.volume);
    f.finishGathering();
    EXPECT_EQ(f.pane->mVolume, c.prefix);
    EXPECT_THAT(f.journal.of({"reader.bundlesFromDirectory"}),
                ElementsAre("reader.bundlesFromDirectory(" + c.prefix + "/Applications)"));
  }
}

TEST_F(Discovery, APassListsTheQualifyingResultsInQueryOrderAndSelectsTheFirst) {
  reader.add(application("/Volumes/Data/Apps/InDesign.app"));
  reader.add(
      application("/Applications/" + profile::folderName() + "/" + profile::folderName() + ".app"));
  // The order given is neither alphabetical nor led by the target volume, so a pass that sorted or
  // preferred one volume would fail.
  queries.find({"/Volumes/Data/Apps/InDesign.app",
                "/Applications/" + profile::folderName() + "/" + profile::folderName() + ".app"});
  enter("/");
  journal.clear();
  finishGathering();

  EXPECT_THAT(combo.items(), ElementsAre(profile::name(), profile::name() + " (1)"));
  EXPECT_THAT(*pane->mBundles,
              ElementsAre("/Volumes/Data/Apps", "/Applications/" + profile::folderName()));
  EXPECT_THAT(*pane->mDisplayList, ElementsAre(profile::name(), profile::name() + " (1)"));
  EXPECT_EQ(combo.selected(), 0);
  EXPECT_EQ(combo.toolTip(), "/Volumes/Data/Apps");
  EXPECT_EQ(cell.title, "/Volumes/Data/Apps");
  EXPECT_EQ(ppath(), "/Volumes/Data/Apps");
  // Updates are held off before the results are read, and the query is stopped last, once the
  // list, selection, PPATH and cell are set. PPATH is written here because nothing had been chosen
  // before the pass finished.
  EXPECT_THAT(journal.of({"query.", "combo.add", "combo.select", "combo.setToolTip", "dict.",
                          "cell.", "reader.bundlesFromDirectory"}),
              ElementsAre("query.disableUpdates()", "query.results()",
                          "combo.addItemsWithObjectValues(" + profile::name() + ", " +
                              profile::name() + " (1))",
                          "combo.selectItemAtIndex(0)", "combo.setToolTip(/Volumes/Data/Apps)",
                          "dict.setValueForKey(/Volumes/Data/Apps, PPATH)",
                          "cell.setTitle(/Volumes/Data/Apps)", "query.stopQuery()"));
  EXPECT_EQ(journal.entries().back(), "query.stopQuery()");
}

TEST(DiscoveryCases, JudgesEachResultByVersionAndTypeAlone) {
  struct Case {
    std::string name;
    std::vector<platform::BundleFacts> bundles;  // what is on disk
    std::vector<std::string> found;              // what the query gives, in order
    std::vector<std::string> listed;             // the folders listed
  };
  // The expected folders follow the query's order with the failures left out: of lowest, earlier,
  // highest and later version, /A and /C remain. Unlike browsing, a pass refuses a package type
  // other than APPL. The target is /Volumes/Data throughout, yet no result is dropped for lying
  // elsewhere.
  const std::vector<Case> cases = {
      {"the identifier is not read: the query has fixed it",
       {application("/A/X.app", profile::version(), kPackageTypeAPPL, std::nullopt),
        application("/B/X.app", profile::version(), kPackageTypeAPPL, "com.example.other")},
       {"/A/X.app", "/B/X.app"},
       {"/A", "/B"}},
      {"versions at both ends pass, outside them fail",
       {application("/A/X.app", profile::lowestVersion()),
        application("/B/X.app", profile::earlierVersion()),
        application("/C/X.app", profile::highestVersion()),
        application("/D/X.app", profile::laterVersion())},
       {"/A/X.app", "/B/X.app", "/C/X.app", "/D/X.app"},
       {"/A", "/C"}},
      {"another package type, an unreadable one and no version fail",
       {application("/A/X.app", profile::version(), kFMWK),
        application("/B/X.app", profile::version(), 0), application("/C/X.app", std::nullopt),
        application("/D/X.app")},
       {"/A/X.app", "/B/X.app", "/C/X.app", "/D/X.app"},
       {"/D"}},
      {"a path without a bundle is passed over",
       {application("/B/X.app")},
       {"/Gone/X.app", "/B/X.app"},
       {"/B"}},
      {"an installation on another volume is listed",
       {application("/Volumes/Other/Apps/X.app")},
       {"/Volumes/Other/Apps/X.app"},
       {"/Volumes/Other/Apps"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    for (const platform::BundleFacts& bundle : c.bundles) f.reader.add(bundle);
    f.queries.find(c.found);
    f.enter("/Volumes/Data");
    f.finishGathering();
    EXPECT_EQ(*f.pane->mBundles, c.listed);
    EXPECT_EQ(f.combo.items().size(), c.listed.size());
    EXPECT_EQ(f.journal.count("reader.bundlesFromDirectory"), 0u);
  }
}

// The reader resolves a result's "..", as the system does, after a link to the parent of where it
// leads (here lnk leads to /Other/Deep); the folder listed, and handed over, is the reader's.
TEST_F(Discovery, EachFolderIsTheOneTheReaderFindsTheBundleIn) {
  // The key is the path as the query gives it; the value's path is where the reader found the
  // bundle. Cutting the last part off the result's text would give /Volumes/Data/lnk/.. and
  // tidying that would give /Volumes/Data, but the pass must list /Other.
  reader.bundles["/Volumes/Data/lnk/../X.app"] = application("/Other/X.app");
  reader.bundles["/Volumes/Data/Apps/./Y.app/"] = application("/Volumes/Data/Apps/Y.app");
  queries.find({"/Volumes/Data/lnk/../X.app", "/Volumes/Data/Apps/./Y.app/"});
  enter("/Volumes/Data");
  finishGathering();
  EXPECT_THAT(*pane->mBundles, ElementsAre("/Other", "/Volumes/Data/Apps"));
  EXPECT_EQ(ppath(), "/Other");
  EXPECT_EQ(cell.title, "/Other");
}

TEST_F(Discovery, AResultWithoutAPathIsPassedOver) {
  reader.add(application("/B/X.app"));
  queries.find({"/B/X.app"});
  // The item with no path goes in front, so the test also shows that the pass carries on to the
  // results after it.
  queries.results.insert(queries.results.begin(), platform::MetadataItem{});
  enter("/");
  finishGathering();
  EXPECT_THAT(*pane->mBundles, ElementsAre("/B"));
}

TEST_F(Discovery, ResultsOfWhichNoneQualifiesLeaveTheListEmptyWithoutAScan) {
  // This first pass leaves /Old in the tooltip and PPATH for the checks at the end.
  discover({"/Old/InDesign.app"});
  reader.add(application("/A/X.app", profile::earlierVersion()));
  // A scan would find this qualifying copy, so the empty list shows that a single result, even one
  // that fails, is enough to prevent a scan.
  reader.add(application("/Volumes/Data/Applications/InDesign.app"));
  queries.find({"/A/X.app"});
  enter("/Volumes/Data");
  journal.clear();
  finishGathering();

  EXPECT_THAT(combo.items(), IsEmpty());
  EXPECT_THAT(*pane->mBundles, IsEmpty());
  EXPECT_EQ(journal.count("reader.bundlesFromDirectory"), 0u);
  // Nothing is shown: the tooltip and PPATH keep what they held, the cell the reset's blank.
  EXPECT_EQ(combo.toolTip(), "/Old");
  EXPECT_EQ(ppath(), "/Old");
  EXPECT_EQ(cell.title, "");
  EXPECT_EQ(combo.selected(), -1);
  EXPECT_EQ(journal.count("combo.add"), 0u);
  EXPECT_EQ(journal.entries().back(), "query.stopQuery()");
}

TEST_F(Discovery, NoResultsAtAllScanTheTargetVolumesApplicationsFolder) {
  reader.add(application("/Volumes/Data/Applications/InDesign.app"));
  // A folder that is no application: both optional facts are empty and the type is 0. Its name
  // makes it a candidate for a search one level down, where the next bundle lies.
  reader.add(
      {std::nullopt, std::nullopt, 0, "/Volumes/Data/Applications/" + profile::folderName()});
  reader.add(application("/Volumes/Data/Applications/" + profile::folderName() + "/InDesign.app"));
  reader.add(application("/Applications/InDesign.app"));  // the root volume's, not scanned
  enter("/Volumes/Data");
  finishGathering();

  std::vector<std::string> folders = {"/Volumes/Data/Applications"};
  std::vector<std::string> names = {profile::name()};
  // The matching folder is searched where the profile's depth allows a search at all.
  if (profile::depth() > 0) {
    folders.push_back("/Volumes/Data/Applications/" + profile::folderName());
    names.push_back(profile::name() + " (1)");
  }
  EXPECT_EQ(combo.items(), names);
  EXPECT_EQ(*pane->mBundles, folders);
  EXPECT_EQ(*pane->mDisplayList, names);
  EXPECT_EQ(ppath(), "/Volumes/Data/Applications");
  EXPECT_EQ(journal.count("reader.bundlesFromDirectory(/Applications)"), 0u);
}

// One matching folder more than the profile's depth lets the scan search, each holding a supported
// copy: each search spends one unit of the depth discovery starts with.
TEST_F(Discovery, TheFallbackScanSearchesAsManyMatchingFoldersAsTheProfilesDepth) {
  std::vector<std::string> searched;
  // The bound is inclusive to make one folder too many. With a depth of 2 the folders end in 0, 1
  // and 2, and 0 and 1 are expected; with a depth of 0 one folder is made and none is expected.
  for (std::int32_t i = 0; i <= profile::depth(); ++i) {
    const std::string folder =
        "/Volumes/Data/Applications/" + profile::keyword() + " " + std::to_string(i);
    reader.add({std::nullopt, std::nullopt, 0, folder});
    reader.add(application(folder + "/X.app"));
    if (i < profile::depth()) searched.push_back(folder);
  }
  enter("/Volumes/Data");
  finishGathering();
  EXPECT_EQ(*pane->mBundles, searched);
}

TEST_F(Discovery, TheQueryAsksForTheTargetIdentifierPlainly) {
  enter("/");
  ASSERT_NE(queries.latest(), nullptr);
  EXPECT_EQ(queries.latest()->predicate,
            (platform::Predicate{"kMDItemCFBundleIdentifier", profile::id()}));
  // The observer is registered before the query starts, so a finish cannot come before the pane
  // listens. The full sequence also shows that entering neither reads results nor touches updates.
  EXPECT_THAT(journal.of({"query.", "queries.", "center."}),
              ElementsAre("queries.newQuery()",
                          "query.setPredicate(kMDItemCFBundleIdentifier == " + profile::id() + ")",
                          "center.addObserver(NSMetadataQueryDidFinishGatheringNotification, "
                          "object)",
                          "query.startQuery()"));
}

TEST_F(Discovery, OneQueryAndOneRegistrationForThePanesLife) {
  reader.add(application("/A/InDesign.app"));
  reader.add(application("/B/InDesign.app"));
  queries.find({"/A/InDesign.app", "/B/InDesign.app"});
  for (const char* volume : {"/", "/Volumes/Data", "/Volumes/Other"}) {
    enter(volume);
    finishGathering();
    enter("/Volumes/Elsewhere");  // fails the keep test while gathering
  }
  // Cleared so that the counts below cover this one finish; a second registration would run the
  // handler twice.
  journal.clear();
  finishGathering();

  EXPECT_EQ(queries.made, 1);
  EXPECT_EQ(queries.latest(), pane->mQuery.get());
  // Three rounds of two enters each, every one of which fails the keep test, start the same query
  // 6 times.
  EXPECT_EQ(queries.latest()->starts, 6);
  ASSERT_EQ(center.registrations.size(), 1u);
  EXPECT_EQ(center.registrations[0].object, pane->mQuery.get());
  // One finish, one run of the handler, exactly the two installations.
  EXPECT_EQ(journal.count("query.disableUpdates()"), 1u);
  EXPECT_THAT(combo.items(), ElementsAre(profile::name(), profile::name() + " (1)"));
}

TEST_F(Discovery, AnotherQuerysFinishIsNotThePanes) {
  reader.add(application("/A/InDesign.app"));
  queries.find({"/A/InDesign.app"});
  enter("/");
  // Its address is what matters: here the right name comes with a foreign object, and below a
  // foreign name comes with the pane's own query. Neither alone may start the handler.
  const int stranger = 0;
  center.postNotification(
      {std::string(platform::NSMetadataQueryDidFinishGatheringNotification), &stranger});
  center.postNotification({"SomethingElse", pane->mQuery.get()});
  EXPECT_EQ(journal.count("query.disableUpdates()"), 0u);
  EXPECT_THAT(combo.items(), IsEmpty());
}

TEST_F(Discovery, APaneThatIsGoneHearsNothing) {
  enter("/");
  ASSERT_EQ(center.registrations.size(), 1u);
  // Destroying the pane must take its registration out of the center, or a later finish would be
  // delivered to an object that no longer exists.
  pane.reset();
  EXPECT_THAT(center.registrations, IsEmpty());
}

TEST_F(Discovery, AQueryThatCannotBeMadeIsTriedAgainOnTheNextPass) {
  queries.refuse = true;
  enter("/");
  // A refused query leaves mQuery null and nothing registered, so the next pass can start from the
  // beginning instead of building on a half-made set-up.
  EXPECT_EQ(pane->mQuery, nullptr);
  EXPECT_THAT(center.registrations, IsEmpty());
  EXPECT_EQ(journal.count("query."), 0u);

  queries.refuse = false;
  enter("/");  // the list is empty, so the keep test fails
  ASSERT_NE(pane->mQuery, nullptr);
  ASSERT_EQ(center.registrations.size(), 1u);
  EXPECT_EQ(center.registrations[0].object, pane->mQuery.get());
  EXPECT_EQ(queries.latest()->starts, 1);
}

TEST_F(Discovery, EnteringAgainForTheSameVolumeInOtherLetterCaseKeepsEverything) {
  discover({"/A/InDesign.app", "/B/InDesign.app"}, "/Volumes/Data");
  userChooses(1);
  journal.clear();
  // With the volume the same and the list not empty, entering changes nothing. PPATH is /A
  // although /B is shown, because choosing an item does not write it, and mVolume keeps the
  // spelling it had.
  enter("/VOLUMES/data", 1);

  EXPECT_EQ(queries.latest()->starts, 1);
  EXPECT_EQ(combo.selected(), 1);
  EXPECT_EQ(cell.title, "/B");
  EXPECT_EQ(ppath(), "/A");
  EXPECT_EQ(pane->mVolume, "/Volumes/Data");
  EXPECT_THAT(
      journal.of({"combo.removeAllItems", "combo.setStringValue", "cell.", "dict.", "query."}),
      IsEmpty());
}

// The volume kept is the folder chosen: a destination that differs in case alone is another
// volume where it leads to another folder, also once the first has been renamed away, and the
// same one where it leads to the same folder.
TEST(DiscoveryCases, ADestinationThatDiffersInCaseAloneIsKeptOnlyWhereItIsTheSameFolder) {
  const struct {
    const char* name;
    std::optional<platform::FolderIdentity> first;  // none: no folder there by now
    platform::FolderIdentity other;
    bool kept;
  } cases[] = {
      {"another folder", platform::FolderIdentity{1, 1}, {1, 2}, false},
      {"another folder, the first renamed away", std::nullopt, {1, 2}, false},
      {"the same folder", platform::FolderIdentity{1, 1}, {1, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    // /x/VOL has an identity in each case and /x/Vol may have none, which counts as another
    // folder. Kept means one start and one item; otherwise the query starts a second time and the
    // list is empty, as the new pass has not finished.
    f.fileSystem.folderIdentities = {{"/x/VOL", c.other}};
    if (c.first) f.fileSystem.folderIdentities["/x/Vol"] = *c.first;
    f.discover({"/A/InDesign.app"}, "/x/Vol");
    f.enter("/x/VOL");
    EXPECT_EQ(f.queries.latest()->starts, c.kept ? 1 : 2);
    EXPECT_EQ(f.pane->mVolume, c.kept ? "/x/Vol" : "/x/VOL");
    EXPECT_EQ(f.combo.items().size(), c.kept ? 1u : 0u);
  }
}

// The same volume alone is not enough to keep the list: when it is empty the second enter starts a
// pass, so a copy that appeared in the meantime is found.
TEST_F(Discovery, EnteringAgainForTheSameVolumeWithAnEmptyListRunsANewPass) {
  enter("/Volumes/Data");
  finishGathering();  // finds nothing
  reader.add(application("/A/InDesign.app"));
  queries.find({"/A/InDesign.app"});
  enter("/Volumes/Data");
  finishGathering();
  EXPECT_EQ(queries.latest()->starts, 2);
  EXPECT_THAT(combo.items(), ElementsAre(profile::name()));
}

TEST_F(Discovery, EnteringForAnotherVolumeResetsInOrderAndStartsAgain) {
  discover({"/A/InDesign.app"}, "/Volumes/Data");
  const std::vector<std::string> displayList = *pane->mDisplayList;
  journal.clear();
  enter("/Volumes/Other");

  // The list, the text and the cell are cleared before the query starts, so no old entry is listed
  // when the new results come. No setPredicate appears among the query calls: the one query keeps
  // its predicate from the first pass.
  EXPECT_THAT(journal.of({"combo.removeAllItems", "combo.setStringValue", "combo.setToolTip",
                          "cell.", "query.", "dict."}),
              ElementsAre("combo.removeAllItems()", "combo.setStringValue()", "cell.setTitle()",
                          "query.startQuery()"));
  EXPECT_EQ(pane->mVolume, "/Volumes/Other");
  EXPECT_THAT(combo.items(), IsEmpty());
  EXPECT_EQ(combo.text(), "");
  EXPECT_THAT(*pane->mBundles, IsEmpty());
  EXPECT_EQ(cell.title, "");
  // The reset leaves these alone.
  EXPECT_EQ(combo.toolTip(), "/A");
  EXPECT_EQ(ppath(), "/A");
  EXPECT_EQ(*pane->mDisplayList, displayList);
}

// Entries the user adds by browsing while a pass gathers stay in front; the pass's entries follow.
class BrowsingWhileGathering : public Discovery {
 protected:
  // The pass is left gathering, and each test calls finishGathering itself. A failed assertion
  // here keeps the test body from running.
  void SetUp() override {
    reader.add(application("/Browsed/InDesign.app"));
    enter("/");
    browseTo("/Browsed/InDesign.app");
    ASSERT_THAT(combo.items(), ElementsAre(profile::name()));
  }
};

TEST_F(BrowsingWhileGathering, TheBrowsedEntryStaysInFrontAndAllNamesAreUnique) {
  reader.add(application("/A/InDesign.app"));
  reader.add(application("/B/InDesign.app"));
  queries.find({"/A/InDesign.app", "/B/InDesign.app"});
  journal.clear();
  finishGathering();

  EXPECT_THAT(combo.items(),
              ElementsAre(profile::name(), profile::name() + " (1)", profile::name() + " (2)"));
  EXPECT_THAT(*pane->mBundles, ElementsAre("/Browsed", "/A", "/B"));
  // mDisplayList has the pass's two names numbered on their own, without the browsed entry,
  // whereas the combo box numbers them on from it as (1) and (2).
  EXPECT_THAT(*pane->mDisplayList, ElementsAre(profile::name(), profile::name() + " (1)"));
  // The entries are added behind the user's choice, which stays chosen and shown.
  EXPECT_EQ(combo.selected(), 0);
  EXPECT_EQ(ppath(), std::nullopt);
  EXPECT_THAT(journal.of({"combo.add", "combo.select", "combo.setToolTip", "cell.", "dict.set"}),
              ElementsAre("combo.addItemsWithObjectValues(" + profile::name() +
                          " (1), "
                          "" +
                          profile::name() + " (2))"));
  expectListInStep();
}

TEST_F(BrowsingWhileGathering, APassEntryForABrowsedFolderIsLeftOutIgnoringCase) {
  reader.add(application("/BROWSED/InDesign.app"));
  reader.add(application("/A/InDesign.app"));
  queries.find({"/BROWSED/InDesign.app", "/A/InDesign.app"});
  finishGathering();

  EXPECT_THAT(combo.items(), ElementsAre(profile::name(), profile::name() + " (1)"));
  EXPECT_THAT(*pane->mBundles, ElementsAre("/Browsed", "/A"));
  // The folder left out of the combo box still has its name here: the pass found two, and the
  // browsed entry covers one of them.
  EXPECT_THAT(*pane->mDisplayList, ElementsAre(profile::name(), profile::name() + " (1)"));
  expectListInStep();
}

TEST_F(BrowsingWhileGathering, APassEntryThatDiffersInCaseAloneButIsAnotherFolderIsListed) {
  // Without identities the two spellings would count as one folder, as in the test before. {1, 1}
  // and {1, 2} make them two, so /BROWSED gets its own entry.
  fileSystem.folderIdentities = {{"/Browsed", {1, 1}}, {"/BROWSED", {1, 2}}};
  reader.add(application("/BROWSED/InDesign.app"));
  queries.find({"/BROWSED/InDesign.app"});
  finishGathering();

  EXPECT_THAT(combo.items(), ElementsAre(profile::name(), profile::name() + " (1)"));
  EXPECT_THAT(*pane->mBundles, ElementsAre("/Browsed", "/BROWSED"));
  expectListInStep();
}

TEST_F(BrowsingWhileGathering, APassThatFindsNothingKeepsTheBrowsedEntries) {
  reader.add(application("/Second/InDesign.app"));
  browseTo("/Second/InDesign.app");
  finishGathering();  // no results, and the scan of /Applications finds nothing

  EXPECT_THAT(combo.items(), ElementsAre(profile::name(), profile::name() + " (1)"));
  EXPECT_THAT(*pane->mBundles, ElementsAre("/Browsed", "/Second"));
  EXPECT_THAT(*pane->mDisplayList, IsEmpty());
  EXPECT_EQ(combo.selected(), 1);
  EXPECT_EQ(cell.title, "/Second");
  EXPECT_EQ(ppath(), std::nullopt);
  expectListInStep();
}

// A finish that arrives late: after the user's choice, or after the pane handed one over, it may
// add entries but never moves the selection or "PPATH", so "PPATH" and the link keep agreeing.
// Leaving with nothing selected hands nothing over, so that finish selects as any finish does.
TEST(LateFinish, NeverUndoesAChoice) {
  // shouldExitPane(0) goes forward and leaves both PPATH and a link; shouldExitPane(1) goes back
  // and leaves PPATH alone. None in either field means it must still be unset after the finish.
  // With nothing listed, forward is refused and back succeeds without writing PPATH.
  struct Case {
    const char* name;
    std::function<void(PaneFixture&)> before;  // between entering and the finish
    std::vector<std::string> found;            // what the pass's query finds
    long selected;
    std::optional<std::string> ppath;
    std::optional<std::string> link;
  };
  const auto browseTwo = [](PaneFixture& f) {
    f.browseTo("/First/InDesign.app");
    f.browseTo("/Second/InDesign.app");
  };
  const std::vector<Case> cases = {
      {"nothing chosen: the pass selects its first entry",
       [](PaneFixture&) {},
       {"/A/InDesign.app"},
       0,
       "/A",
       std::nullopt},
      {"two browsed, then forward",
       [&](PaneFixture& f) {
         browseTwo(f);
         ASSERT_TRUE(f.pane->shouldExitPane(0));
       },
       {"/A/InDesign.app"},
       1,
       "/Second",
       "/Second"},
      {"two browsed, forward, and a pass that finds nothing",
       [&](PaneFixture& f) {
         browseTwo(f);
         ASSERT_TRUE(f.pane->shouldExitPane(0));
       },
       {},
       1,
       "/Second",
       "/Second"},
      {"two browsed, the first chosen",
       [&](PaneFixture& f) {
         browseTwo(f);
         // Choosing by hand moves the selection from 1 back to 0, and the pass may not write PPATH
         // for it: PPATH stays unset because the pane has not been left.
         f.userChooses(0);
       },
       {"/A/InDesign.app"},
       0,
       std::nullopt,
       std::nullopt},
      {"one browsed, then back",
       [](PaneFixture& f) {
         f.browseTo("/First/InDesign.app");
         ASSERT_TRUE(f.pane->shouldExitPane(1));
         EXPECT_EQ(f.ppath(), "/First");
       },
       {"/A/InDesign.app", "/B/InDesign.app"},
       0,
       "/First",
       std::nullopt},
      {"nothing listed yet, then back: the pass selects its first entry",
       [](PaneFixture& f) {
         ASSERT_TRUE(f.pane->shouldExitPane(1));
         EXPECT_EQ(f.ppath(), std::nullopt);
       },
       {"/A/InDesign.app", "/B/InDesign.app"},
       0,
       "/A",
       std::nullopt},
      {"nothing listed yet, forward refused: the pass selects its first entry",
       [](PaneFixture& f) { ASSERT_FALSE(f.pane->shouldExitPane(0)); },
       {"/A/InDesign.app"},
       0,
       "/A",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    for (const char* path :
         {"/First/InDesign.app", "/Second/InDesign.app", "/A/InDesign.app", "/B/InDesign.app"}) {
      f.reader.add(application(path));
    }
    f.queries.find(c.found);
    f.enter("/");
    // A fatal assertion in one of these functions ends that function and not the test, so the
    // checks below run even if it fails.
    c.before(f);
    f.finishGathering();
    EXPECT_EQ(f.combo.selected(), c.selected);
    EXPECT_EQ(f.ppath(), c.ppath);
    const auto link = f.fileSystem.links.find(profile::linkTail());
    EXPECT_EQ(link == f.fileSystem.links.end() ? std::nullopt : std::optional(link->second),
              c.link);
    // Whatever stays selected is what the text cell shows.
    if (c.selected >= 0) {
      // The condition keeps -1, no selection, away from the cast, which would turn it into an
      // index far past the end.
      EXPECT_EQ(f.cell.title, (*f.pane->mBundles)[static_cast<std::size_t>(c.selected)]);
    }
  }
}

TEST_F(Discovery, ASecondFinishWithoutAResetListsNothingTwice) {
  reader.add(application("/A/InDesign.app"));
  queries.find({"/A/InDesign.app"});
  enter("/");
  finishGathering();
  // Nothing resets the list between the two finishes, so /A is already in mBundles and is left
  // out, as a browsed folder would be.
  finishGathering();
  EXPECT_THAT(combo.items(), ElementsAre(profile::name()));
  EXPECT_THAT(*pane->mBundles, ElementsAre("/A"));
}

}  // namespace
