// Entering the pane in the real program: the metadata search, the fallback scan and the keep test.
#include <gtest/gtest.h>

#include "tests/host/script_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

using tests::BundleContents;
using tests::PlistFormat;
using Strings = std::vector<std::string>;

// Gives these tests their own suite name. In them, run takes a list of script commands and gives
// one answer for each, so answers[2] is the state after the third command.
class Discovery : public ScriptRun {};

TEST_F(Discovery, ListsWhatTheSearchFindsInPathOrderAndSelectsTheFirst) {
  // B is made before A, so the expected order comes from the paths and not from the order of
  // creation. C fails by its version, D by its package type and E by an identifier that merely
  // begins with the right one.
  tree.bundle("search/B/Second.app", {.format = PlistFormat::binary})
      .bundle("search/A/InDesign.app", {.version = profile::highestVersion()})
      .bundle("search/C/Old.app", {.version = profile::earlierVersion()})
      .bundle("search/D/Plugin.app", {.pkgInfo = "BNDL????"})
      .bundle("search/E/Server.app", {.identifier = profile::id() + "Server"})
      // Found by the search, so the Applications folder is never scanned.
      .bundle("volume/Applications/Direct.app");

  // The first entry supplies the combo text, the tooltip, the path text and the stored path
  // together, and nothing is linked until the user goes forward.
  const Answer answer = run({"enter"})[0];

  const std::string first = tree.path("search/A");
  EXPECT_EQ(answer["folders"], Answer(Strings{first, tree.path("search/B")}));
  EXPECT_EQ(answer["items"], Answer(Strings{profile::name(), profile::name() + " (1)"}));
  EXPECT_EQ(answer["selected"], 0);
  EXPECT_EQ(answer["comboText"], profile::name());
  EXPECT_EQ(answer["tooltip"], first);
  EXPECT_EQ(answer["pathText"], first);
  EXPECT_EQ(answer["ppath"], first);
  EXPECT_EQ(answer["gathering"], false);
  EXPECT_EQ(answer["queryStarts"], 1);
  EXPECT_EQ(answer["alerts"], Answer::array());
  EXPECT_EQ(answer["link"], nullptr);
}

TEST_F(Discovery, ScansTheApplicationsFolderWhenTheSearchFindsNothing) {
  tree.bundle("volume/Applications/A direct copy.app")
      .bundle("volume/Applications/" + profile::folderName() + "/InDesign.app")
      .bundle("volume/Applications/Other/Hidden.app")
      .bundle("elsewhere/NotSearched.app");

  const Answer answer = run({"enter"})[0];

  // The bundle lying directly in Applications is listed under Applications itself, and the one in
  // the product's own folder under that folder. The bundle in Other is passed over, as is the one
  // outside the volume.
  EXPECT_EQ(
      answer["folders"],
      Answer(Strings{applications(), tree.path("volume/Applications/" + profile::folderName())}));
  EXPECT_EQ(answer["items"], Answer(Strings{profile::name(), profile::name() + " (1)"}));
  EXPECT_EQ(answer["ppath"], applications());
  EXPECT_EQ(answer["queryStarts"], 1);
}

TEST_F(Discovery, ResultsThatAllFailListNothingAndScanNothing) {
  tree.bundle("search/New.app", {.version = profile::laterVersion()})
      .bundle("search/Framework.app", {.pkgInfo = "FMWK????"})
      .bundle("volume/Applications/Direct.app");

  // Direct.app would be listed if the scan ran. It stays out because the search did return
  // results, even though both fail the tests; going forward is then refused with an alert.
  const std::vector<Answer> answers = run({"enter", "forward"});

  EXPECT_EQ(answers[0]["items"], Answer::array());
  EXPECT_EQ(answers[0]["folders"], Answer::array());
  EXPECT_EQ(answers[0]["ppath"], nullptr);
  EXPECT_EQ(answers[0]["pathText"], "");
  EXPECT_EQ(answers[1]["result"], false);
  EXPECT_EQ(answers[1]["alerts"], Answer::array({paneAlert("Error", "ErrorNoAppSelected")}));
}

TEST_F(Discovery, EnterNowaitReturnsWhileGatheringAndWaitEndsThePass) {
  tree.bundle("search/A/InDesign.app");

  // The "state" command in between shows that asking for the state does not end the pass; "wait"
  // does, without starting a second query.
  const std::vector<Answer> answers = run({"enter-nowait", "state", "wait"});

  EXPECT_EQ(answers[0]["gathering"], true);
  EXPECT_EQ(answers[0]["items"], Answer::array());
  EXPECT_EQ(answers[1]["gathering"], true);
  EXPECT_EQ(answers[2]["gathering"], false);
  EXPECT_EQ(answers[2]["folders"], Answer(Strings{tree.path("search/A")}));
  EXPECT_EQ(answers[2]["queryStarts"], 1);
}

TEST_F(Discovery, ForwardWhileGatheringWaitsForTheCopiesBeforeThePaneIsAsked) {
  tree.bundle("search/A/InDesign.app");

  const std::vector<Answer> answers = run({"enter-nowait", "forward"});

  EXPECT_EQ(answers[0]["gathering"], true);
  // The pane accepts because the list is filled by the time it is asked. With an empty list,
  // forward gives false and the alert for no selection.
  EXPECT_EQ(answers[1]["result"], true);
  EXPECT_EQ(answers[1]["alerts"], Answer::array());
  EXPECT_EQ(answers[1]["link"], tree.path("search/A"));
}

TEST_F(Discovery, EnteringAnotherVolumeWhileGatheringEndsWithTheNewPassOnly) {
  tree.bundle("other/Applications/C.app");

  // The answers that matter are 3, the second "enter", and 4, the "wait" that gives a late report
  // from the first pass time to arrive.
  const std::vector<Answer> answers =
      run({"enter-nowait", "back", "target " + tree.path("other"), "enter", "wait"});

  EXPECT_EQ(answers[3]["gathering"], false);
  // The count takes in the abandoned pass as well as the new one.
  EXPECT_EQ(answers[3]["queryStarts"], 2);
  EXPECT_EQ(answers[3]["folders"], Answer(Strings{tree.path("other/Applications")}));
  EXPECT_EQ(answers[4]["folders"], answers[3]["folders"]) << "the abandoned pass never reports";
}

// Entering again after the user picked entry 1 of a volume's two installations.
struct ReentryCase {
  const char* name;
  std::string secondTarget;  // relative to the tree, or "none"
  bool upperCase = false;    // the target as given, in capitals: no folder, so refused
  // Whether the second entry should find the list and the choice of the first still in place.
  bool kept = false;
};

class Reentry : public ScriptRun, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(Reentry, KeepsTheListOnlyForTheSameVolume) {
  const ReentryCase& c = GetParam();
  // The first volume needs two installations so that "choose 1" picks something other than the
  // default entry 0, which a new pass would select.
  tree.bundle("volume/Applications/A.app")
      .bundle("volume/Applications/" + profile::keyword() + "/B.app")
      .bundle("other/Applications/C.app");
  std::string target = c.secondTarget == "none" ? "none" : tree.path(c.secondTarget);
  // The whole path is put in capitals, the tree's root included. The cast to unsigned char is
  // needed because toupper is undefined for negative values.
  if (c.upperCase) {
    for (char& ch : target) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }

  // Answer 0 is the first entry, 3 the change of target and 4 the second entry.
  const std::vector<Answer> answers =
      run({"enter", "choose 1", "back", "target " + target, "enter"});
  const Answer& first = answers[0];
  const Answer& again = answers[4];
  EXPECT_EQ(answers[3]["ok"], !c.upperCase);

  if (c.kept) {
    EXPECT_EQ(again["items"], first["items"]);
    EXPECT_EQ(again["folders"], first["folders"]);
    EXPECT_EQ(again["selected"], 1);
    EXPECT_EQ(again["ppath"], tree.path("volume/Applications/" + profile::keyword()))
        << "going back stored the choice, and the keep test writes nothing";
    // Still one query: the second entry did not search again.
    EXPECT_EQ(again["queryStarts"], 1);
    return;
  }
  EXPECT_EQ(again["queryStarts"], 2);
  // With no target volume the list may turn out empty, and then the selection is -1.
  EXPECT_EQ(again["selected"], again["items"].empty() ? -1 : 0);
  if (c.secondTarget == "other") {
    EXPECT_EQ(again["folders"], Answer(Strings{tree.path("other/Applications")}));
    EXPECT_EQ(again["ppath"], tree.path("other/Applications"));
  } else {
    // No target volume: the scan reads this machine's /Applications, whatever it holds; the list
    // the pass started from is gone either way.
    EXPECT_EQ(again["items"].size(), again["folders"].size());
    EXPECT_NE(again["folders"], first["folders"]);
  }
}

// The target in capitals expects the list to be kept, because a refused target leaves the earlier
// volume in force.
INSTANTIATE_TEST_SUITE_P(
    Volumes, Reentry,
    ::testing::Values(ReentryCase{"SameVolume", "volume", false, true},
                      ReentryCase{"MissingFolderInCapitals", "volume", true, true},
                      ReentryCase{"AnotherVolume", "other", false, false},
                      ReentryCase{"NoVolume", "none", false, false}),
    [](const ::testing::TestParamInfo<ReentryCase>& info) { return info.param.name; });

TEST_F(Discovery, ReentryWithAnEmptyListRunsANewPass) {
  // The tree holds no bundles, so the first pass lists nothing and the second entry has no list to
  // keep, although the volume is the same.
  const std::vector<Answer> answers = run({"enter", "back", "enter"});
  EXPECT_EQ(answers[2]["queryStarts"], 2);
}

}  // namespace
}  // namespace host_tests
