// The form of the automation answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "finder/profile_names.h"
#include "tests/host/script_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

using Strings = std::vector<std::string>;

// Adds nothing to ScriptRun. It gives these tests a suite name of their own, while tree, run and
// applications come from the base class.
class Automation : public ScriptRun {};

TEST_F(Automation, AnswersEveryCommandWithOneObjectOfFixedKeys) {
  // The blank line is skipped without taking an index, so the answers shift from there on: five
  // lines go in, "choose 3" is answers[2] and "title" is answers[3].
  const std::vector<Answer> answers = run({"state", "frobnicate now", "", "choose 3", "title"});

  ASSERT_EQ(answers.size(), 4u) << "a blank line gets no answer";
  const Strings keys{"cmd",      "ok",      "result",    "title",       "browseTitle", "items",
                     "selected", "folders", "comboText", "tooltip",     "pathText",    "ppath",
                     "link",     "resolve", "gathering", "queryStarts", "alerts",      "log"};
  Strings seen;
  // Comparing vectors checks the order of the keys as well as their presence, so a key that is
  // added, dropped or moved fails here.
  for (const auto& [key, value] : answers[0].items()) seen.push_back(key);
  EXPECT_EQ(seen, keys);

  EXPECT_EQ(answers[1]["cmd"], "frobnicate now");
  EXPECT_EQ(answers[1]["ok"], false);
  // The empty default turns a missing error into a failed check, since "frobnicate" is not found
  // in "".
  EXPECT_NE(answers[1].value("error", "").find("frobnicate"), std::string::npos);
  auto it = answers[1].begin();
  // Two steps from begin lead past cmd and ok to the third key.
  EXPECT_EQ((++ ++it).key(), "error") << "the error follows ok";

  EXPECT_EQ(answers[2]["cmd"], "choose 3");
  EXPECT_EQ(answers[2]["ok"], false) << "there is no entry 3 to pick";
  EXPECT_TRUE(answers[2].contains("error"));

  EXPECT_EQ(answers[3]["ok"], true) << "the run goes on after a refused command";
  EXPECT_EQ(answers[3]["result"], paneText("PaneTitle"));
  EXPECT_EQ(answers[3]["title"], paneText("PaneTitle"));
  EXPECT_EQ(answers[3]["browseTitle"], paneText("Browse"));
  // answers[0] belongs to state, which was sent before title, so the same field goes from null to
  // text within one run.
  EXPECT_EQ(answers[0]["title"], nullptr) << "no title before the host asks for it";
  EXPECT_EQ(answers[0]["browseTitle"], nullptr);
}

TEST_F(Automation, TypingDeselectsAndKeepsWhatTheSelectionShowed) {
  tree.bundle("volume/Applications/A.app");

  // Index 1 is the answer to type. The command word and one space are cut off, and the rest, inner
  // spaces included, becomes the combo text.
  const Answer typed = run({"enter", "type my own words"})[1];

  EXPECT_EQ(typed["comboText"], "my own words");
  EXPECT_EQ(typed["selected"], -1);
  EXPECT_EQ(typed["pathText"], applications());
  EXPECT_EQ(typed["ppath"], applications());
}

TEST_F(Automation, QuitEndsTheRunAfterItsAnswer) {
  // Calls the program directly because this test needs the exit code, which the fixture's run does
  // not return. The state line after quit must stay unanswered.
  const ProgramRun ran =
      runInstallpane({"run", "--ui", "script", "--search-root", searchRoot()}, "quit\nstate\n");
  EXPECT_EQ(ran.exitCode, 3);
  const std::vector<Answer> answers = answerLines(ran.out);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["cmd"], "quit");
}

// quit or the end of the input before the pane lets the run go forward is a cancellation, so that
// a caller can tell that nothing was handed off; after it the hand-off stands, going back or not.
TEST_F(Automation, QuitBeforeTheHandOffCancels) {
  tree.bundle("search/A/InDesign.app");
  const struct {
    const char* input;
    int exitCode;
  } cases[] = {
      {"enter\nquit\n", 3},
      {"enter\nforward\nquit\n", 0},
      {"enter\nforward\nenter back\nquit\n", 0},
      {"enter\nforward\n", 0},
      {"enter\nforward\nenter back\n", 0},
      {"enter\n", 3},
      {"enter\nforward\nenter back\nforward\n", 0},
      {"", 3},
  };
  // The tree is laid out once for all the cases. The later runs that expect 3 start after earlier
  // ones have already handed off, so the exit code has to come from what the current run did, not
  // from what is on the disk.
  for (const auto& c : cases) {
    const ProgramRun ran = runInstallpane(
        {"run", "--ui", "script", "--target", volume(), "--search-root", searchRoot()}, c.input);
    EXPECT_EQ(ran.exitCode, c.exitCode) << c.input << ran.err;
  }
}

TEST(Strings, GivesTheEightKeysWithTheDisplayNamePutIn) {
  for (const char* language : {"LANGUAGE=en", "LANGUAGE=de"}) {
    const ProgramRun ran = runInstallpane({"strings"}, "", {language});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    const std::vector<Answer> lines = answerLines(ran.out);
    ASSERT_EQ(lines.size(), 1u);
    Strings keys;
    for (const auto& [key, text] : lines[0].items()) {
      keys.push_back(key);
      EXPECT_FALSE(text.get<std::string>().empty()) << language << ' ' << key;
      // "%@" is the placeholder for the display name; finding one means that a text was printed
      // without the name put in.
      EXPECT_EQ(text.get<std::string>().find("%@"), std::string::npos) << language << ' ' << key;
    }
    EXPECT_EQ(keys, (Strings{"PaneTitle", "Browse", "Error", "Warning", "ErrorNoAppSelected",
                             "ErrorLinkFailed", "ErrorAppNotSelected", "ErrorAppAlreadyExists"}));
    EXPECT_NE(lines[0]["PaneTitle"].get<std::string>().find(profile::name()), std::string::npos);
  }
  // at(0) throws when there is no output line, which fails the test instead of reading past the
  // end.
  const auto title = [](const char* language) {
    return answerLines(runInstallpane({"strings"}, "", {language}).out).at(0)["PaneTitle"];
  };
  // Without this, a German run that fell back to the English texts would pass every check in the
  // loop above.
  EXPECT_NE(title("LANGUAGE=de"), title("LANGUAGE=en"));
}

TEST(Demo, WithoutATerminalTakesAShortTourOfItsComputer) {
  tests::BundleTree tree;
  // TMPDIR puts the demo computer inside this test's own tree, so the start of its path is known
  // in advance.
  const ProgramRun ran = runInstallpane({"demo"}, "", {"TMPDIR=" + tree.root()});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;

  std::istringstream lines(ran.out);
  std::string first;
  std::getline(lines, first);
  const std::string demo = tree.root() + "/installpane-demo-";
  // rfind with position 0 matches only at the start of the line. It has to be an ASSERT, as the
  // substr below cuts the root out by the length of that prefix.
  ASSERT_EQ(first.rfind("Demo computer: " + demo, 0), 0u) << first;
  const std::string root = first.substr(std::string("Demo computer: ").size());
  std::string json;
  for (std::string line; std::getline(lines, line);) {
    // The tour mixes plain sentences with JSON answers; only the lines that open an object are
    // kept for parsing.
    if (line.starts_with("{")) json += line + "\n";
  }
  const std::vector<Answer> answers = answerLines(json);
  ASSERT_GE(answers.size(), 3u);

  const Answer& entered = answers[1];
  const std::string applications = root + "/Volumes/Studio/Applications";
  EXPECT_EQ(entered["cmd"], "enter");
  // The copies the demo lays out for the profile, as the search gives them: in the byte order of
  // their bundles' paths.
  const std::string vendors = std::string(finder::kDemoNames.vendor) + " " + profile::name();
  const std::map<std::string, std::string> folderOfBundle = {
      {applications + "/" + vendors + "/" + vendors + ".app", applications + "/" + vendors},
      {applications + "/" + profile::name() + " Reviewer.app", applications},
      {root + "/Users/demo/Desktop/" + profile::name() + ".app", root + "/Users/demo/Desktop"}};
  Strings folders;
  // The map sorts by bundle, not by folder. The Desktop copy comes first because "/Users" sorts
  // before "/Volumes". Sorting the folders themselves would put Applications ahead of its own
  // subfolder, whatever the bundles are called.
  for (const auto& [bundle, folder] : folderOfBundle) folders.push_back(folder);
  EXPECT_EQ(entered["folders"], Answer(folders))
      << "the two supported copies in Applications and the one only the search finds";
  const Answer& last = answers.back();
  EXPECT_EQ(last["cmd"], "forward");
  EXPECT_EQ(last["result"], true);
  EXPECT_EQ(last["link"], last["ppath"]);
  // Needed beside the comparison above, which two null values would also satisfy.
  EXPECT_NE(last["link"], nullptr);
  EXPECT_EQ(last["resolve"]["folder"], last["ppath"]) << "the round trip reads back the hand-off";
  EXPECT_FALSE(std::filesystem::exists(root)) << "the demo computer stayed behind";
}

TEST(Demo, KeepsItsComputerWhenAskedAndSaysWhere) {
  tests::BundleTree tree;
  const ProgramRun ran = runInstallpane({"demo", "--keep"}, "", {"TMPDIR=" + tree.root()});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  // "Demo computer: " is 15 characters long, so the root runs from index 15 up to the first line
  // break.
  const std::string root = ran.out.substr(15, ran.out.find('\n') - 15);
  EXPECT_TRUE(std::filesystem::is_directory(root + "/Volumes/Studio/Applications")) << root;
  // ends_with also requires that nothing is printed after the sentence that names the folder.
  EXPECT_TRUE(ran.out.ends_with("The demo computer stays in " + root + "\n")) << ran.out;
}

}  // namespace
}  // namespace host_tests
