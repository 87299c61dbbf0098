// Browsing for an installation in the real program, also while a discovery pass gathers.
#include <gtest/gtest.h>

#include "tests/host/script_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

using tests::BundleContents;
using Strings = std::vector<std::string>;

// What a browse leads to. kAdded appends the folder and selects it; the other three leave the list
// and the selection alone and differ only in the alert: an error, a warning or none.
enum class Outcome { kAdded, kNotSupported, kAlreadyListed, kCancelled };

struct BrowseCase {
  const char* name;
  std::string chosen;  // relative to the tree; empty cancels the panel
  Outcome outcome;

  // gtest finds this by argument-dependent lookup and prints a failing case by its name instead of
  // its raw bytes.
  friend void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }
};

// Discovery lists search/Listed; the user then browses.
class Browse : public ScriptRun, public ::testing::WithParamInterface<BrowseCase> {
 protected:
  // Each bundle to be refused as unsupported departs from the default contents in one field, so a
  // failure points at that field. Good departs in three (letter case of the identifier, lowest
  // version, no PkgInfo) and must still be accepted.
  Browse() {
    tree.bundle("search/Listed/InDesign.app")
        .bundle("elsewhere/Good/InDesign.app", {.identifier = profile::idOtherCase(),
                                                .version = profile::lowestVersion(),
                                                .pkgInfo = std::nullopt})
        .bundle("elsewhere/Server/Server.app", {.identifier = profile::id() + "Server"})
        .bundle("elsewhere/Old/Old.app", {.version = profile::earlierVersion()})
        .bundle("elsewhere/Unversioned/App.app", {.version = std::nullopt})
        // The search's plain equality passes over this identifier; browsing ignores case.
        .bundle("search/Listed/Second Copy.app", {.identifier = profile::idOtherCase()})
        .file("elsewhere/notes.txt", "not a bundle");
  }
};

// Compares the answer after the browse with the one before it. The kAdded case checks the new
// entry and returns; the others must find the controls unchanged and then check the alert for
// their outcome.
TEST_P(Browse, AddsOnlyASupportedInstallationNotYetListed) {
  const BrowseCase& c = GetParam();
  const std::string browse = c.chosen.empty() ? "browse" : "browse " + tree.path(c.chosen);

  // Answers come in the order of the lines, so answers[0] belongs to enter and answers[1] to the
  // browse.
  const std::vector<Answer> answers = run({"enter", browse});
  const Answer& before = answers[0];
  const Answer& after = answers[1];

  const std::string listed = tree.path("search/Listed");
  ASSERT_EQ(before["folders"], Answer(Strings{listed}));
  // PPATH holds the folder discovery found, and that is expected even for kAdded, where the
  // selection has moved to another entry.
  EXPECT_EQ(after["ppath"], listed) << "browsing never writes PPATH";
  if (c.outcome == Outcome::kAdded) {
    const std::string added = tree.path("elsewhere/Good");
    // Both installations carry the same product name, so the second is told apart by " (1)".
    EXPECT_EQ(after["items"], Answer(Strings{profile::name(), profile::name() + " (1)"}));
    EXPECT_EQ(after["folders"], Answer(Strings{listed, added}));
    EXPECT_EQ(after["selected"], 1);
    EXPECT_EQ(after["tooltip"], added);
    EXPECT_EQ(after["pathText"], added);
    EXPECT_EQ(after["alerts"], Answer::array());
    return;
  }
  for (const char* unchanged : {"items", "folders", "selected", "tooltip", "pathText"}) {
    EXPECT_EQ(after[unchanged], before[unchanged]) << unchanged;
  }
  // kAdded has returned above, so the default is left with kCancelled, which shows no alert.
  switch (c.outcome) {
    case Outcome::kNotSupported:
      EXPECT_EQ(after["alerts"], Answer::array({paneAlert("Error", "ErrorAppNotSelected")}));
      break;
    case Outcome::kAlreadyListed:
      EXPECT_EQ(after["alerts"], Answer::array({paneAlert("Warning", "ErrorAppAlreadyExists")}));
      break;
    default:
      EXPECT_EQ(after["alerts"], Answer::array());
  }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation. What counts as listed is the folder, not the bundle: Second Copy.app is refused
// because search/Listed is already there. As an example of the dots,
// elsewhere/./Old/../Good/InDesign.app/. comes to the bundle in elsewhere/Good and is added as
// that folder.
INSTANTIATE_TEST_SUITE_P(
    Choices, Browse,
    ::testing::Values(
        BrowseCase{"SupportedAnyCaseAnyType", "elsewhere/Good/InDesign.app", Outcome::kAdded},
        BrowseCase{"OtherIdentifier", "elsewhere/Server/Server.app", Outcome::kNotSupported},
        BrowseCase{"OldVersion", "elsewhere/Old/Old.app", Outcome::kNotSupported},
        BrowseCase{"NoVersion", "elsewhere/Unversioned/App.app", Outcome::kNotSupported},
        BrowseCase{"PlainFile", "elsewhere/notes.txt", Outcome::kNotSupported},
        BrowseCase{"NothingThere", "elsewhere/Gone.app", Outcome::kNotSupported},
        BrowseCase{"SecondCopyInAListedFolder", "search/Listed/Second Copy.app",
                   Outcome::kAlreadyListed},
        BrowseCase{"Cancelled", "", Outcome::kCancelled},
        // "." and ".." give the folder the plain path gives, so one folder has one text.
        BrowseCase{"UpFromInsideTheBundle", "elsewhere/Good/InDesign.app/Contents/..",
                   Outcome::kAdded},
        BrowseCase{"DotsOnTheWay", "elsewhere/./Old/../Good/InDesign.app/.", Outcome::kAdded},
        BrowseCase{"TheListedFolderByAnotherRoad", "search/Listed/../Listed/InDesign.app",
                   Outcome::kAlreadyListed},
        BrowseCase{"TheListedFolderFromInsideItsBundle", "search/Listed/InDesign.app/Contents/../",
                   Outcome::kAlreadyListed}),
    [](const ::testing::TestParamInfo<BrowseCase>& info) { return info.param.name; });

// V/Applications/lnk leads to other/deep, so lnk/.. is other, where the bundle is.
class BrowseThroughALink : public ScriptRun {
 protected:
  BrowseThroughALink() {
    tree.bundle("volume/other/X.app").folder("volume/other/deep");
    // The link's text is relative to volume/Applications, the folder that holds it.
    tree.link("volume/Applications/lnk", "../other/deep");
  }
};

// Striking out "lnk/.." as text would leave volume/Applications/X.app, which does not exist. The
// link has to be followed before ".." is applied, which gives volume/other, and that folder must
// then reach the list, PPATH and the hand-off link alike.
TEST_F(BrowseThroughALink, DotDotAfterTheLinkHandsOverTheFolderThatHoldsTheBundle) {
  const std::vector<Answer> answers =
      run({"enter", "browse " + applications() + "/lnk/../X.app", "forward"});

  const std::string holder = tree.path("volume/other");
  EXPECT_EQ(answers[1]["folders"], Answer(Strings{holder}));
  EXPECT_EQ(answers[1]["pathText"], holder);
  const Answer& left = answers[2];
  EXPECT_EQ(left["result"], true);
  EXPECT_EQ(left["ppath"], holder);
  EXPECT_EQ(left["link"], holder);
  EXPECT_EQ(left["resolve"]["trusted"], true) << left.dump();
  EXPECT_EQ(left["resolve"]["installation"]["name"], "X.app");
}

// The first browse adds volume/other by its plain path. The second comes to the same folder
// through the link, so it must end in the warning and leave one entry.
TEST_F(BrowseThroughALink, AFolderReachedBothWaysIsListedOnce) {
  const std::vector<Answer> answers = run({"enter", "browse " + tree.path("volume/other/X.app"),
                                           "browse " + applications() + "/lnk/../X.app"});
  EXPECT_EQ(answers[2]["folders"], Answer(Strings{tree.path("volume/other")}));
  EXPECT_EQ(answers[2]["alerts"], Answer::array({paneAlert("Warning", "ErrorAppAlreadyExists")}));
}

// Discovery lists search/Listed, as it would list a copy another user made; the copy the user
// means is at the same path but for letter case, and Search is a link to search.
class BrowseCaseVariant : public ScriptRun {
 protected:
  // search, SEARCH and Search are three separate entries here, so the tree needs a file system
  // that tells letter case apart.
  BrowseCaseVariant() {
    tree.bundle("search/Listed/InDesign.app").bundle("SEARCH/Listed/InDesign.app");
    tree.link("Search", "search");
  }
};

// Comparing paths without regard to case would refuse the first browse, and comparing their plain
// text would accept the second. The first names another folder and is added; the second goes
// through the link to the folder already found and is refused.
TEST_F(BrowseCaseVariant, AFolderThatDiffersInCaseAloneIsAddedAndHandedOver) {
  const std::vector<Answer> answers =
      run({"enter", "browse " + tree.path("SEARCH/Listed/InDesign.app"),
           "browse " + tree.path("Search/Listed/InDesign.app"), "forward"});
  const std::string found = tree.path("search/Listed");
  const std::string chosen = tree.path("SEARCH/Listed");
  EXPECT_EQ(answers[1]["alerts"], Answer::array());
  EXPECT_EQ(answers[1]["folders"], Answer(Strings{found, chosen}));
  // The same folder as the one found, under a spelling that differs in case alone.
  EXPECT_EQ(answers[2]["alerts"], Answer::array({paneAlert("Warning", "ErrorAppAlreadyExists")}));
  EXPECT_EQ(answers[2]["folders"], answers[1]["folders"]);
  // The refused browse leaves the added entry selected, so forward hands over SEARCH/Listed and
  // not the folder discovery found.
  EXPECT_EQ(answers[3]["ppath"], chosen);
  EXPECT_EQ(answers[3]["link"], chosen);
}

// These tests use enter-nowait, which answers while the pass still runs, so the browse comes
// before the pass has listed its finds; wait then answers once it has ended.
class BrowseWhileGathering : public ScriptRun {};

TEST_F(BrowseWhileGathering, TheBrowsedEntryStaysInFrontAndInStepWithItsFolder) {
  tree.bundle("search/A/InDesign.app")
      .bundle("search/B/InDesign.app")
      .bundle("elsewhere/InDesign.app");

  const std::vector<Answer> answers =
      run({"enter-nowait", "browse " + tree.path("elsewhere/InDesign.app"), "wait"});

  EXPECT_EQ(answers[1]["gathering"], true);
  // The pass has listed nothing yet, so the browsed folder stands alone.
  EXPECT_EQ(answers[1]["folders"], Answer(Strings{tree.path("elsewhere")}));
  const Answer& done = answers[2];
  EXPECT_EQ(done["gathering"], false);
  // What the pass finds goes behind the browsed entry, which therefore keeps index 0 and the name
  // without a number, while search/A gets " (1)" and search/B " (2)".
  EXPECT_EQ(done["folders"],
            Answer(Strings{tree.path("elsewhere"), tree.path("search/A"), tree.path("search/B")}));
  EXPECT_EQ(done["items"],
            Answer(Strings{profile::name(), profile::name() + " (1)", profile::name() + " (2)"}));
  EXPECT_EQ(done["selected"], 0) << "the user's choice stays chosen";
  EXPECT_EQ(done["ppath"], nullptr) << "the finish stores nothing over a choice";
}

// Here the order is reversed: the browse lists search/A first, and the pass then finds the same
// folder. It must add no second entry, so the one name also stays without a number.
TEST_F(BrowseWhileGathering, AFolderThePassAlsoFindsIsListedOnce) {
  tree.bundle("search/A/InDesign.app");

  const std::vector<Answer> answers =
      run({"enter-nowait", "browse " + tree.path("search/A/InDesign.app"), "wait"});

  EXPECT_EQ(answers[2]["folders"], Answer(Strings{tree.path("search/A")}));
  EXPECT_EQ(answers[2]["items"], Answer(Strings{profile::name()}));
}

}  // namespace
}  // namespace host_tests
