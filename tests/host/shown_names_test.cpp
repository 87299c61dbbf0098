// Names and paths as the program hands them on. Two installation folders whose names differ only in
// a byte that is not UTF-8 ("Acme\377") and in the U+FFFD that would replace it: every JSON answer
// tells them apart, and names the very folder the hand-off link names. A volume whose path holds a
// line break: the log still gives one line for each message.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/script_run.h"

namespace host_tests {
namespace {

class NonUtf8Names : public ScriptRun {
 protected:
  NonUtf8Names() {
    // Found by the search, which looks at any depth; the scan would look into only one of them.
    tree.bundle("search/Acme\xff/InDesign.app").bundle("search/Acme\xef\xbf\xbd/InDesign.app");
  }

  std::string real() const { return searchRoot() + "/Acme\xff"; }
  std::string lookAlike() const { return searchRoot() + "/Acme\xef\xbf\xbd"; }

  // The answers' index of folder in the pane's list.
  static std::size_t indexOf(const Answer& answer, const std::string& folder) {
    for (std::size_t i = 0; i < answer["folders"].size(); ++i) {
      if (answer["folders"][i] == folder) return i;
    }
    ADD_FAILURE() << "not listed";
    return 0;
  }
};

TEST_F(NonUtf8Names, TheAutomationStateAndResolveNameTheChosenFolderByItsBytes) {
  const std::vector<Answer> listed = run({"enter"});
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_EQ(listed[0]["folders"].size(), 2u);
  EXPECT_NE(listed[0]["folders"][0], listed[0]["folders"][1]);
  const std::size_t first = indexOf(listed[0], real());
  indexOf(listed[0], lookAlike());

  for (const std::string& folder : {real(), lookAlike()}) {
    SCOPED_TRACE(folder == real() ? "the real folder" : "the look-alike");
    const std::size_t at = folder == real() ? first : 1 - first;
    const std::vector<Answer> answers = run({"enter", "choose " + std::to_string(at), "forward"});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1]["pathText"], folder);
    EXPECT_EQ(answers[1]["tooltip"], folder);
    EXPECT_EQ(answers[2]["ppath"], folder);
    EXPECT_EQ(answers[2]["link"], folder);
    EXPECT_EQ(answers[2]["resolve"]["folder"], folder);
    EXPECT_EQ(answers[2]["resolve"]["trusted"], true);

    const ProgramRun json = runInstallpane({"resolve", "--target", volume()});
    const ProgramRun path = runInstallpane({"resolve", "--target", volume(), "--format", "path"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(path.out, folder + "\n");
    const std::vector<Answer> resolved = answerLines(json.out);
    ASSERT_EQ(resolved.size(), 1u);
    // The folder JSON names is the one the path names, never its look-alike.
    EXPECT_EQ(resolved[0]["folder"], path.out.substr(0, path.out.size() - 1));
    EXPECT_EQ(resolved[0], answers[2]["resolve"]);
  }
}

TEST_F(NonUtf8Names, ABrowsedFolderAndTheCommandAreEchoedByTheirBytes) {
  tree.bundle("elsewhere/Acme\xff/InDesign.app");
  const std::string browsed = tree.path("elsewhere/Acme\xff");
  const std::vector<Answer> answers = run({"enter", "browse " + browsed + "/InDesign.app"});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1]["cmd"], "browse " + browsed + "/InDesign.app");
  EXPECT_EQ(answers[1]["alerts"], Answer::array());
  EXPECT_EQ(answers[1]["folders"].back(), browsed);
  EXPECT_EQ(answers[1]["pathText"], browsed);
}

// The volume's path carries a stamp of its own after the break, as a forged line would.
TEST_F(ScriptRun, ALineBreakInTheVolumesPathForgesNoLogLine) {
  const std::string forged = "2026-12-18 11:20:04.000 installpane[1] symlink zaRivudu failed";
  const std::string target = tree.path("Vol\n" + forged);
  tree.bundle("search/A/InDesign.app").folder("Vol\n" + forged + "/private");
  // A catalog entry longer than it may be: reading it fails, and the log names the folder.
  const std::string tooLong(40, 'x');
  ASSERT_EQ(::setxattr((target + "/private").c_str(), "user.com.apple.FinderInfo", tooLong.data(),
                       tooLong.size(), 0),
            0);
  const ProgramRun ran =
      runInstallpane({"run", "--ui", "script", "--target", target, "--search-root", searchRoot()},
                     "enter\nforward\n");
  const std::vector<Answer> answers = answerLines(ran.out);
  ASSERT_EQ(answers.size(), 2u) << ran.out;
  const std::string message =
      "Error getting catalog info for " + target + "/private. The error returned was: -39";
  // The answer keeps the message as it was logged; the log shows it escaped, on one line.
  // (No earlier link to remove comes first.)
  EXPECT_EQ(answers[1]["log"], Answer::array({"unlink zaRivudu failed", message})) << ran.out;
  const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} installpane\[\d+\] .*)");
  std::istringstream lines(ran.err);
  std::vector<std::string> logged;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    logged.push_back(line.substr(line.find("] ") + 2));
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"unlink zaRivudu failed",
                                              "Error getting catalog info for " +
                                                  tree.path("Vol\\n" + forged) +
                                                  "/private. The error returned was: -39"}))
      << ran.err;
}

}  // namespace
}  // namespace host_tests
