/*
 * Checks what the pane does when the user leaves it, backward or forward, and how it sets or
 * clears the invisible bit, with doubles in place of the host, the file system and the Finder
 * information. A typical case builds a fresh PaneFixture, runs a discovery pass, bends one of the
 * fakes, then calls shouldExitPane or setVisibilityForFile and reads the result, the log lines,
 * the alerts and the stored links. The doubles write to one shared journal, so filtering it by
 * prefix shows the order of calls across them. Where only the exit's own calls matter, the journal
 * is cleared just before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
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

// Direction 0 is the forward exit; the values here all have to take the backward path. The mix of
// 1, 2, -1 and the smallest 32-bit number means that a check for the sign, or for 1 alone, would
// fail a row.
TEST(LeavingBackward, StoresTheSelectionAndTouchesNoFile) {
  struct Case {
    std::int32_t direction;
    // When false, no discovery is run and nothing is chosen, so the exit has nothing to store and
    // PPATH must stay unset.
    bool listed;
  };
  const std::vector<Case> cases = {{1, true},
                                   {-1, true},
                                   {std::numeric_limits<std::int32_t>::min(), true},
                                   {1, false},
                                   {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    PaneFixture f;
    if (c.listed) {
      f.discover({"/A/InDesign.app", "/B/InDesign.app"});
      f.userChooses(1);
    }
    // Drops what discovery and the choice recorded, so that the checks below see the exit's calls
    // alone.
    f.journal.clear();
    EXPECT_TRUE(f.pane->shouldExitPane(c.direction));
    // What is stored is the folder that holds the chosen application: index 1 is /B/InDesign.app,
    // which gives /B.
    EXPECT_EQ(f.ppath(), c.listed ? std::optional<std::string>("/B") : std::nullopt);
    EXPECT_THAT(f.journal.of({"fs.", "catalog.", "log(", "alert("}), IsEmpty());
    EXPECT_EQ(f.journal.count("combo.setToolTip"), 0u);
    EXPECT_EQ(f.journal.count("cell."), 0u);
  }
}

TEST(LeavingForward, WithAnEmptyListIsRefusedAndCreatesNothing) {
  PaneFixture f;
  // A value from before, so that a refusal which cleared or overwrote PPATH would show up below.
  f.section.dictionary.values["PPATH"] = "/Earlier";
  f.enter("/Volumes/Data");
  f.finishGathering();
  EXPECT_FALSE(f.pane->shouldExitPane(0));
  EXPECT_THAT(f.alerts.shown, ElementsAre(kNoAppSelected));
  EXPECT_EQ(f.ppath(), "/Earlier");
  // The refusal comes before the first file or catalog call and leaves no log line; the alert is
  // its one visible effect.
  EXPECT_THAT(f.journal.of({"fs.", "catalog.", "log("}), IsEmpty());
}

// The whole successful path in its order. PPATH is written first and read back just before the
// link is made, so the link's target comes from the dictionary and not straight from the list.
TEST(LeavingForward, StoresTheChoiceHidesThePrivateFolderAndReplacesTheLink) {
  PaneFixture f;
  f.discover({"/A/InDesign.app", "/Volumes/Data/Apps/InDesign.app"}, "/Volumes/Data");
  f.userChooses(1);
  // A flag other than the invisible bit: hiding must give 0x0100 | 0x4000 = 0x4100, so overwriting
  // the word instead of adding to it would fail.
  f.catalog.setFlags("/Volumes/Data/private", 0x0100);
  // With an old link in place the exit has no missing entry to report, which is why the log is
  // expected to be empty further down.
  f.fileSystem.links["/Volumes/Data" + profile::linkTail()] = "/Old";
  f.journal.clear();

  EXPECT_TRUE(f.pane->shouldExitPane(0));
  EXPECT_EQ(f.ppath(), "/Volumes/Data/Apps");
  EXPECT_EQ(f.fileSystem.links.at("/Volumes/Data" + profile::linkTail()), "/Volumes/Data/Apps");
  EXPECT_EQ(f.catalog.flags("/Volumes/Data/private"), 0x4100);
  EXPECT_THAT(f.alerts.shown, IsEmpty());
  EXPECT_THAT(f.log.lines, IsEmpty());
  // The private folder is judged before it is hidden, through the folder opened, not its path;
  // the temporary one is judged before the link is made.
  EXPECT_THAT(
      f.journal.of({"section.sharedDictionary", "dict.", "fs.", "catalog."}),
      ElementsAre("section.sharedDictionary()", "dict.setValueForKey(/Volumes/Data/Apps, PPATH)",
                  "fs.openFolder(/Volumes/Data)",
                  "fs.holdsNonFolder(/Volumes/Data" + profile::linkTail() + ")",
                  "fs.openFolderIn(/Volumes/Data/private, 755)",
                  "catalog.createWithFileSystemPath(/Volumes/Data/private, true)",
                  "catalog.getFSRef(/Volumes/Data/private, opened /Volumes/Data/private)",
                  "catalog.getCatalogInfo(/Volumes/Data/private, 2048)",
                  "catalog.setCatalogInfo(/Volumes/Data/private, 2048)",
                  "fs.openFolderIn(/Volumes/Data/private/tmp, 1777)", "dict.valueForKey(PPATH)",
                  "fs.replaceWithLink(/Volumes/Data/Apps, "
                  "/Volumes/Data" +
                      profile::linkTail() + ")"));
  // Leaving changes nothing the pane shows.
  EXPECT_EQ(f.combo.selected(), 1);
  EXPECT_EQ(f.cell.title, "/Volumes/Data/Apps");
}

TEST(LeavingForward, WorksBelowTheVolumesFolder) {
  struct Case {
    std::optional<std::string> volume;
    std::string volumeFolder;
    std::string privateFolder;
  };
  // No volume at all counts as the root. Paths are joined by plain appending, with "/" alone
  // adding nothing in front: "/" gives "/private", while "/Volumes/Data/" keeps its slash and
  // gives "/Volumes/Data//private".
  const std::vector<Case> cases = {
      {"/", "/", "/private"},
      {std::nullopt, "/", "/private"},
      {"/Volumes/Data", "/Volumes/Data", "/Volumes/Data/private"},
      {"/Volumes/Data/", "/Volumes/Data/", "/Volumes/Data//private"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume.value_or("<none>"));
    PaneFixture f;
    f.discover({"/A/InDesign.app"}, c.volume);
    f.journal.clear();
    EXPECT_TRUE(f.pane->shouldExitPane(0));
    const std::string link = c.privateFolder + "/tmp/" + profile::className();
    EXPECT_THAT(
        f.journal.of({"fs."}),
        ElementsAre("fs.openFolder(" + c.volumeFolder + ")", "fs.holdsNonFolder(" + link + ")",
                    "fs.openFolderIn(" + c.privateFolder + ", 755)",
                    "fs.openFolderIn(" + c.privateFolder + "/tmp, 1777)",
                    "fs.replaceWithLink(/A, " + link + ")"));
  }
}

TEST(LeavingForward, AVolumeWithoutAnEarlierLinkLogsTheUnlinkLineAndSucceeds) {
  PaneFixture f;
  f.discover({"/A/InDesign.app"});
  EXPECT_TRUE(f.pane->shouldExitPane(0));
  EXPECT_THAT(f.log.lines, ElementsAre("unlink zaRivudu failed"));
  EXPECT_THAT(f.alerts.shown, IsEmpty());
  // On the root volume linkTail() is the link's full path; for other volumes the tests put the
  // volume's path in front of it.
  EXPECT_EQ(f.fileSystem.links.at(profile::linkTail()), "/A");
}

// An earlier entry that cannot be taken away gives both lines, as an unlink that failed would;
// a link that cannot be made at all gives the second only.
TEST(LeavingForward, AnEarlierEntryThatCannotBeReplacedGivesBothLines) {
  struct Case {
    platform::LinkFault fault;
    bool earlierEntry;
    std::vector<std::string> lines;
  };
  const std::string unlinkLine = "unlink zaRivudu failed";
  const std::string symlinkLine = "symlink zaRivudu failed";
  // In the second row both the missing entry and the fault call for the unlink line, yet it must
  // appear once. In the third the old entry was found and the fault is not about removing it, so
  // the symlink line stands alone.
  const std::vector<Case> cases = {
      {platform::LinkFault::kEntryNotReplaced, true, {unlinkLine, symlinkLine}},
      {platform::LinkFault::kEntryNotReplaced, false, {unlinkLine, symlinkLine}},
      {platform::LinkFault::kLinkNotMade, true, {symlinkLine}},
      {platform::LinkFault::kLinkNotMade, false, {unlinkLine, symlinkLine}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        std::string(c.fault == platform::LinkFault::kLinkNotMade ? "not made" : "not replaced") +
        (c.earlierEntry ? " over a link" : " alone"));
    PaneFixture f;
    f.discover({"/A/InDesign.app"});
    if (c.earlierEntry) f.fileSystem.links[profile::linkTail()] = "/Old";
    f.fileSystem.replaceFault = c.fault;
    EXPECT_FALSE(f.pane->shouldExitPane(0));
    EXPECT_THAT(f.log.lines, ::testing::ElementsAreArray(c.lines));
    EXPECT_THAT(f.alerts.shown, ElementsAre(kLinkFailed));
  }
}

TEST(LeavingForward, ALinkThatCannotBeMadeKeepsTheUserOnThePaneAndTheOldLink) {
  PaneFixture f;
  f.discover({"/A/InDesign.app", "/B/InDesign.app"});
  // The second application, because discovery alone leaves the first one's folder, /A, in PPATH;
  // finding /B at the end shows that the choice itself was stored.
  f.userChooses(1);
  f.fileSystem.links[profile::linkTail()] = "/Old";
  f.fileSystem.replaceFault = platform::LinkFault::kLinkNotMade;
  EXPECT_FALSE(f.pane->shouldExitPane(0));
  EXPECT_THAT(f.log.lines, ElementsAre("symlink zaRivudu failed"));
  EXPECT_THAT(f.alerts.shown, ElementsAre(kLinkFailed));
  EXPECT_EQ(f.fileSystem.links.at(profile::linkTail()), "/Old");
  // The choice is handed over before the link is tried, and stays.
  EXPECT_EQ(f.ppath(), "/B");
}

TEST(LeavingForward, WithoutASelectionLinksToWhatPPATHHolds) {
  PaneFixture f;
  f.discover({"/A/InDesign.app", "/B/InDesign.app"});
  // Index -1 leaves the list without a selection. The exit then has no new choice to store, and
  // the /A that discovery put into PPATH becomes the link's target.
  f.userChooses(-1);
  EXPECT_TRUE(f.pane->shouldExitPane(0));
  EXPECT_EQ(f.ppath(), "/A");
  EXPECT_EQ(f.fileSystem.links.at(profile::linkTail()), "/A");
}

TEST(LeavingForward, WithoutASelectionOrPPATHNoLinkIsMade) {
  PaneFixture f;
  f.discover({"/A/InDesign.app"});
  // Has to come after discovery, which fills PPATH; cleared earlier, the dictionary would hold /A
  // again by the time of the exit.
  f.section.dictionary.values.clear();
  f.userChooses(-1);
  EXPECT_FALSE(f.pane->shouldExitPane(0));
  // Without a target the link is not even tried, but the user gets the same symlink line and alert
  // as for a link that failed.
  EXPECT_EQ(f.journal.count("fs.replaceWithLink"), 0u);
  EXPECT_THAT(f.log.lines, ElementsAre("unlink zaRivudu failed", "symlink zaRivudu failed"));
  EXPECT_THAT(f.alerts.shown, ElementsAre(kLinkFailed));
}

// A folder that cannot be had, or one others could replace the link in or move away, stops the
// hand-off before the link is made; the private folder is hidden only when it is to be trusted.
TEST(LeavingForward, FoldersThatCannotKeepTheLinkAreRefused) {
  struct Case {
    const char* name;
    std::function<void(FakeFileSystem&)> spoil;
    // Whether /private ends up invisible. It is hidden once it has passed its own check and before
    // the temporary folder is opened, so faults in /private/tmp leave it hidden and earlier ones
    // do not.
    bool hidden;
  };
  // Without the sticky bit, whoever may write to a folder may also rename or remove other people's
  // entries in it. That is why 0777 is refused, and 0775 because of the group.
  const std::vector<Case> cases = {
      {"no volume folder", [](FakeFileSystem& fs) { fs.failingFolders = {"/"}; }, false},
      {"no private folder", [](FakeFileSystem& fs) { fs.failingFolders = {"/private"}; }, false},
      {"private writable by all, not sticky",
       [](FakeFileSystem& fs) { fs.folderModes["/private"] = 0777; }, false},
      {"private of someone but the volume's owner",
       [](FakeFileSystem& fs) { fs.folderOwners["/private"] = 1000; }, false},
      {"no temporary folder", [](FakeFileSystem& fs) { fs.failingFolders = {"/private/tmp"}; },
       true},
      {"writable by all, not sticky",
       [](FakeFileSystem& fs) { fs.folderModes["/private/tmp"] = 0777; }, true},
      {"writable by its group, not sticky",
       [](FakeFileSystem& fs) { fs.folderModes["/private/tmp"] = 0775; }, true},
      {"someone else's", [](FakeFileSystem& fs) { fs.folderOwners["/private/tmp"] = 1000; }, true},
      {"someone else's, though sticky",
       [](FakeFileSystem& fs) {
         // The sticky bit holds back other users but not the folder's own owner, who could still
         // swap the link; so user 1000's folder is refused even with mode 01777.
         fs.folderOwners["/private/tmp"] = 1000;
         fs.folderModes["/private/tmp"] = 01777;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    f.discover({"/A/InDesign.app"});
    c.spoil(f.fileSystem);
    // Gives /private a known flags word of 0, so that the check below sees exactly the invisible
    // bit or nothing.
    f.catalog.setFlags("/private", 0);
    EXPECT_FALSE(f.pane->shouldExitPane(0));
    // Both lines in each row: the first because there is no earlier link to find, the second
    // because the refused folder means no link is made.
    EXPECT_THAT(f.log.lines, ElementsAre("unlink zaRivudu failed", "symlink zaRivudu failed"));
    EXPECT_THAT(f.alerts.shown, ElementsAre(kLinkFailed));
    EXPECT_EQ(f.catalog.flags("/private"), c.hidden ? platform::kIsInvisible : 0);
    EXPECT_EQ(f.journal.count("fs.replaceWithLink"), 0u);
  }
}

// The folders are judged as their owner would: a user's own volume, whose private folders that
// user's own run made, takes a later run of root's; a folder of a third user does not.
TEST(LeavingForward, FoldersOfTheVolumesOwnerKeepTheLink) {
  struct Case {
    const char* name;
    std::uint32_t privateOwner;
    std::uint32_t temporaryOwner;
    bool linked;
  };
  // The rows fit one rule: a folder must belong to root or to the owner of the folder above it. In
  // the second row private is root's, so a tmp of user 1000 fails although 1000 owns the volume;
  // in the third, tmp is root's and passes under a private of 1000.
  const std::vector<Case> cases = {
      {"both the volume owner's", 1000, 1000, true},
      {"private root's, tmp the volume owner's", 0, 1000, false},
      {"private the volume owner's, tmp root's", 1000, 0, true},
      {"private a third user's", 1001, 1000, false},
      {"tmp a third user's", 1000, 1001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaneFixture f;
    f.discover({"/A/InDesign.app"}, "/Volumes/Home");
    f.fileSystem.folderOwners["/Volumes/Home"] = 1000;
    f.fileSystem.folderOwners["/Volumes/Home/private"] = c.privateOwner;
    f.fileSystem.folderOwners["/Volumes/Home/private/tmp"] = c.temporaryOwner;
    EXPECT_EQ(f.pane->shouldExitPane(0), c.linked);
    EXPECT_EQ(f.fileSystem.links.contains("/Volumes/Home" + profile::linkTail()), c.linked);
  }
}

TEST(LeavingForward, TrustsTheFoldersOfRootOrTheRunningUserThatOthersCannotReplaceLinksIn) {
  struct Case {
    std::uint32_t owner;
    std::uint32_t mode;
  };
  // The owner is 0 throughout and the mode varies: 0755 and 0700 let nobody but the owner write,
  // while 01777 and 03777 are open to all but sticky. The extra set-group-ID bit in 03777 must not
  // lead to a refusal.
  for (const Case& c : std::vector<Case>{{0, 01777}, {0, 0755}, {0, 0700}, {0, 03777}}) {
    SCOPED_TRACE(octal(c.mode));
    PaneFixture f;
    f.discover({"/A/InDesign.app"});
    f.fileSystem.folderOwners["/private/tmp"] = c.owner;
    f.fileSystem.folderModes["/private/tmp"] = c.mode;
    EXPECT_TRUE(f.pane->shouldExitPane(0));
    EXPECT_EQ(f.fileSystem.links.at(profile::linkTail()), "/A");
  }
}

TEST(LeavingForward, AFailureToHideIsLoggedAndPassedOver) {
  PaneFixture f;
  f.discover({"/A/InDesign.app"});
  // Only the catalog's item goes; the fake file system still opens /private, so the exit passes
  // its folder checks and the hiding step alone fails.
  f.catalog.items.erase("/private");  // its reference cannot be made
  EXPECT_TRUE(f.pane->shouldExitPane(0));
  EXPECT_THAT(f.log.lines,
              ElementsAre("unlink zaRivudu failed", "Error creating FSRef for /private."));
  EXPECT_THAT(f.alerts.shown, IsEmpty());
}

using Step = FakeCatalogInfo::Step;

TEST(SetVisibility, StopsAtTheFirstFailingStepWithItsLine) {
  struct Case {
    Step failAt;
    // Shows up only in the lines for getCatalogInfo and setCatalogInfo; the other two steps report
    // no number, so their rows leave it at 0.
    platform::OSErr code;
    std::string line;
    // Counts the failing call too: a fault in getFSRef gives 2, the URL before it and the failed
    // call itself, and a later call would raise the number.
    std::size_t catalogCalls;
  };
  const std::string path = "/Volumes/Data/private";
  // The value -32768 is the lowest a 16-bit OSErr can hold, and 5 is positive: the code must be
  // printed as a signed number, unchanged.
  const std::vector<Case> cases = {
      {Step::createURL, 0, "Error creating CFURL for " + path + ".", 1},
      {Step::getFSRef, 0, "Error creating FSRef for " + path + ".", 2},
      {Step::getCatalogInfo, -43,
       "Error getting catalog info for " + path + ". The error returned was: -43", 3},
      {Step::getCatalogInfo, std::numeric_limits<platform::OSErr>::min(),
       "Error getting catalog info for " + path + ". The error returned was: -32768", 3},
      {Step::setCatalogInfo, -5000,
       "Error setting visibility bit for " + path + ". The error returned was: -5000", 4},
      {Step::setCatalogInfo, 5,
       "Error setting visibility bit for " + path + ". The error returned was: 5", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PaneFixture f;
    f.catalog.setFlags(path, 0);
    f.catalog.failAt = c.failAt;
    f.catalog.errorCode = c.code;
    // The last argument asks for the item to be visible, so false hides it; the middle one is
    // handed on to createWithFileSystemPath.
    EXPECT_FALSE(f.pane->setVisibilityForFile(path, true, false));
    EXPECT_THAT(f.log.lines, ElementsAre(c.line));
    EXPECT_EQ(f.journal.count("catalog."), c.catalogCalls);
    EXPECT_EQ(f.catalog.flags(path), 0);
  }
}

TEST(SetVisibility, TouchesTheInvisibleBitAloneAndAlwaysWritesBack) {
  struct Case {
    std::uint16_t before;
    bool isVisible;
    std::uint16_t after;
  };
  // Hiding sets 0x4000 and showing clears it: 0xBFFF becomes 0xFFFF, and 0x4001 becomes 0x0001.
  // The rows 0x4000 hidden and 0x0000 shown change nothing, yet the write is still expected.
  const std::vector<Case> cases = {
      {0x0000, false, 0x4000}, {0x4000, false, 0x4000}, {0xBFFF, false, 0xFFFF},
      {0xFFFF, true, 0xBFFF},  {0x4001, true, 0x0001},  {0x0000, true, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.before << " visible " << c.isVisible);
    PaneFixture f;
    platform::FSCatalogInfo info;
    // Gives each byte within an array its own value, so that one lost, moved or zeroed on the way
    // through the read and write would be noticed.
    for (std::size_t i = 0; i < info.finderInfo.size(); ++i) {
      info.finderInfo[i] = static_cast<std::uint8_t>(0xA0 + i);
      info.extFinderInfo[i] = static_cast<std::uint8_t>(0x10 + i);
    }
    f.catalog.items["/x"] = info;
    // Must follow the assignment above, which would otherwise put the filler bytes back over the
    // flags.
    f.catalog.setFlags("/x", c.before);

    EXPECT_TRUE(f.pane->setVisibilityForFile("/x", false, c.isVisible));
    EXPECT_EQ(f.catalog.flags("/x"), c.after);
    EXPECT_EQ(f.journal.count("catalog.setCatalogInfo(/x, 2048)"), 1u);
    EXPECT_EQ(f.journal.count("catalog.createWithFileSystemPath(/x, false)"), 1u);
    platform::FSCatalogInfo expected = info;
    // The flags word lies in bytes 8 and 9, high byte first: 0xBFFF is stored as 0xBF, 0xFF. The
    // copy in info still holds filler there, so both bytes have to be set before comparing.
    expected.finderInfo[8] = static_cast<std::uint8_t>(c.after >> 8);
    expected.finderInfo[9] = static_cast<std::uint8_t>(c.after & 0xFF);
    EXPECT_EQ(f.catalog.items["/x"].finderInfo, expected.finderInfo);
    EXPECT_EQ(f.catalog.items["/x"].extFinderInfo, expected.extFinderInfo);
    EXPECT_THAT(f.log.lines, IsEmpty());
  }
}

}  // namespace
