// Two installation folders whose names differ only in a byte that is not UTF-8 ("Acme\377") and in
// the U+FFFD that would replace it: every JSON answer tells them apart, and names the very folder
// the hand-off link names.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace host_tests
