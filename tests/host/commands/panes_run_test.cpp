// Panes side by side: the program runs the pane --pane names, and resolve and place judge a pane's
// hand-off link by that pane's own rules, not by the profile the program was built with.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/script_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

using Strings = std::vector<std::string>;

const std::string kOther = OTHER_PANE_CLASS;
const std::string kOtherId = OTHER_PANE_ID;
const std::string kOtherName = OTHER_PANE_DISPLAY_NAME;

// The panes beside the program, in byte order, as the refusal of an unknown one lists them.
std::string panesThere() {
  Strings names{profile::className(), kOther};
  std::sort(names.begin(), names.end());
  return names[0] + ", " + names[1];
}

// A volume with one copy of the other pane's target in its Applications folder, and one of the
// build's own target in a folder that neither pane's scan enters.
class OtherPane : public ScriptRun {
 public:
  OtherPane() {
    tree.bundle("volume/Applications/Other.app",
                {.identifier = kOtherId, .version = OTHER_PANE_LOWEST_VERSION});
    tree.bundle("own/Own.app");
  }

  std::string link(const std::string& className) const {
    return volume() + "/private/tmp/" + className;
  }
  void relink(const std::string& className, const std::string& target) const {
    ::unlink(link(className).c_str());
    ASSERT_EQ(::symlink(target.c_str(), link(className).c_str()), 0);
  }
  ProgramRun resolve(const Strings& more) const {
    Strings args{"resolve", "--target", volume()};
    args.insert(args.end(), more.begin(), more.end());
    return runInstallpane(args);
  }
  ProgramRun place(const Strings& more) const {
    Strings args{"place", "--target", volume()};
    args.insert(args.end(), more.begin(), more.end());
    return runInstallpane(args);
  }
};

TEST_F(OtherPane, RunIsOfThePaneNamedAndHandsOffUnderItsClass) {
  const std::vector<Answer> answers = run({"enter", "forward"}, {"--pane", kOther});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_NE(answers[0]["title"].get<std::string>().find(kOtherName), std::string::npos)
      << answers[0];
  EXPECT_EQ(answers[0]["items"], Answer::array({kOtherName})) << answers[0];
  EXPECT_EQ(answers[1]["result"], true) << answers[1];
  EXPECT_EQ(answers[1]["link"], applications());
  // The summary's check is the pane's own: by the build's rules the folder holds no installation.
  EXPECT_EQ(answers[1]["resolve"]["trusted"], true) << answers[1];
  EXPECT_EQ(answers[1]["resolve"]["link"], link(kOther));
  EXPECT_EQ(answers[1]["resolve"]["installation"]["identifier"], kOtherId);
  EXPECT_TRUE(std::filesystem::is_symlink(link(kOther)));
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::symlink_status(link(profile::className()))));

  // The bundle named by its path is the same pane.
  const std::vector<Answer> byPath = run({"enter"}, {"--bundle", OTHER_PANE_BUNDLE});
  ASSERT_EQ(byPath.size(), 1u);
  EXPECT_EQ(byPath[0]["items"], answers[0]["items"]);
}

TEST_F(OtherPane, StringsAreThoseOfThePaneNamed) {
  for (const Strings& args :
       {Strings{"strings", "--pane", kOther}, Strings{"strings", "--bundle", OTHER_PANE_BUNDLE}}) {
    const ProgramRun ran = runInstallpane(args, "", {"LANGUAGE=en"});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const std::vector<Answer> lines = answerLines(ran.out);
    ASSERT_EQ(lines.size(), 1u) << ran.out;
    EXPECT_EQ(lines[0]["PaneTitle"], "Choose the " + kOtherName + " installation") << args[1];
  }
}

// The link's name says whose it is: each pane's is judged by that pane's identifier and versions,
// also where the program's own pane would take the folder.
TEST_F(OtherPane, ResolveAndPlaceJudgeTheLinkByItsPanesRules) {
  ASSERT_EQ(run({"enter", "forward"}, {"--pane", kOther}).back()["result"], true);
  tree.bundle("other-later/Other.app",
              {.identifier = kOtherId,
               .version = std::to_string(std::stoll(OTHER_PANE_HIGHEST_VERSION) + 1)})
      .bundle("other-highest/Other.app",
              {.identifier = kOtherId, .version = OTHER_PANE_HIGHEST_VERSION})
      .file("payload/Example.pln", "plug-in");
  const std::string noCopy = "the folder holds no bundle with the identifier " + kOtherId;
  const std::string noVersion = "the folder's " + kOtherId + " has no version from " +
                                OTHER_PANE_LOWEST_VERSION + " to " + OTHER_PANE_HIGHEST_VERSION;
  const struct {
    std::string target;  // where the other pane's link leads; the hand-off's folder when empty
    std::string reason;  // none when trusted
  } cases[] = {
      {"", ""},
      {tree.path("own"), noCopy},
      {tree.path("other-later"), noVersion},
      {tree.path("other-highest"), ""},
  };
  for (const auto& c : cases) {
    if (!c.target.empty()) relink(kOther, c.target);
    const std::string folder = c.target.empty() ? applications() : c.target;
    SCOPED_TRACE(folder);
    const ProgramRun resolved = resolve({"--pane", kOther});
    const std::vector<Answer> lines = answerLines(resolved.out);
    ASSERT_EQ(lines.size(), 1u) << resolved.out << resolved.err;
    EXPECT_EQ(lines[0]["link"], link(kOther));
    const ProgramRun placed = place({"--pane", kOther, "--", tree.path("payload/Example.pln")});
    if (c.reason.empty()) {
      EXPECT_EQ(resolved.exitCode, 0) << resolved.err;
      EXPECT_EQ(lines[0]["installation"]["identifier"], kOtherId);
      EXPECT_EQ(placed.exitCode, 0) << placed.err;
      EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/Example.pln"));
    } else {
      EXPECT_EQ(resolved.exitCode, 1);
      EXPECT_EQ(lines[0]["reason"], c.reason);
      EXPECT_EQ(resolved.err, "installpane resolve: not trusted: " + c.reason + "\n");
      EXPECT_EQ(placed.exitCode, 1);
      EXPECT_EQ(placed.err, "installpane place: not trusted: " + c.reason + "\n");
      EXPECT_FALSE(std::filesystem::exists(folder + "/Example.pln"));
    }
  }

  // The program's own pane has no link here, and its own link to the other's copy is refused.
  const ProgramRun own = resolve({});
  EXPECT_EQ(own.exitCode, 1);
  EXPECT_EQ(own.err, "installpane resolve: not trusted: there is no hand-off link\n");
  relink(profile::className(), applications());
  const ProgramRun ownToOther = resolve({"--pane", profile::className()});
  EXPECT_EQ(ownToOther.exitCode, 1);
  EXPECT_EQ(ownToOther.err,
            "installpane resolve: not trusted: the folder holds no bundle with the "
            "identifier " +
                profile::id() + "\n");
  EXPECT_EQ(resolve({}).err, ownToOther.err);
}

// A pane is named by its class among those beside the program, and by nothing else.
TEST(Panes, AnUnknownPaneIsOneLineNamingThePanesThere) {
  tests::BundleTree tree;
  tree.file("plugin", "x");
  for (const std::string& name :
       {std::string("Nope"), profile::bundleName(), "../" + profile::className(),
        profile::otherCase(kOther), std::string(OTHER_PANE_BUNDLE)}) {
    for (const Strings& args :
         {Strings{"run", "--ui", "script", "--pane", name}, Strings{"strings", "--pane", name},
          Strings{"resolve", "--pane", name},
          Strings{"place", "--pane", name, "--", tree.path("plugin")}}) {
      const ProgramRun ran = runInstallpane(args, "state\n");
      SCOPED_TRACE(::testing::PrintToString(args));
      EXPECT_EQ(ran.exitCode, 2);
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(ran.err, "installpane " + args[0] + ": unknown pane \"" + name +
                             "\"; panes: " + panesThere() + "\n");
    }
  }
  const ProgramRun both =
      runInstallpane({"run", "--ui", "script", "--pane", kOther, "--bundle", OTHER_PANE_BUNDLE});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(both.err,
            "installpane run: --bundle and --pane both name the pane; give one of them\n");
}

}  // namespace
}  // namespace host_tests
