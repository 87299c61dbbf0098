// The automation's answers, line by line, over the pane the build makes and a scratch volume: what
// each command does through the session, and what the answer then says.
#include "host/automation/script_session.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "host/session/destination.h"
#include "host/session/exit_status.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/target.h"

namespace host {
namespace {

using nlohmann::ordered_json;

class ScriptSessionTest : public ::testing::Test {
 protected:
  ScriptSessionTest() { tree.folder("volume/Applications").folder("search").folder("elsewhere"); }

  ScriptSession& start() {
    script.emplace(SessionOptions{.target = namedFolder(tree.path("volume")).folder,
                                  .searchRoots = {tree.path("search")},
                                  .bundlePath = PANE_BUNDLE,
                                  .log = &log});
    EXPECT_TRUE(script->isOpen()) << script->openError();
    return *script;
  }

  ordered_json say(const std::string& line) {
    bool quit = false;
    ordered_json answer = script->answer(line, quit);
    EXPECT_FALSE(quit) << line;
    return answer;
  }

  tests::BundleTree tree;
  std::ostringstream log;
  std::optional<ScriptSession> script;
};

// A command that belongs to another step is refused with the step named, and changes nothing.
TEST_F(ScriptSessionTest, ACommandOffItsStepIsRefusedWithTheStepNamed) {
  tree.bundle("search/A/InDesign.app");
  start();
  const struct {
    const char* before;  // what brings the run to its step
    const char* line;
    const char* error;
  } cases[] = {
      {nullptr, "forward", "the pane is not shown: the step is the introduction"},
      {nullptr, "back", "the pane is not shown: the step is the introduction"},
      {nullptr, "enter back",
       "enter back comes from the summary, and the step is the introduction"},
      {"enter", "enter", "enter comes from the introduction, and the step is the pane"},
      {nullptr, "target /", "target: the destination changes only on the introduction"},
      {"forward", "forward", "the pane is not shown: the step is the summary"},
      {nullptr, "enter-nowait", "enter comes from the introduction, and the step is the summary"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.before) {
      ASSERT_EQ(say(c.before)["ok"], true) << c.before;
    }
    const ordered_json before = say("state");
    const ordered_json answer = say(c.line);
    EXPECT_EQ(answer["cmd"], c.line);
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], c.error);
    EXPECT_EQ(answer["ppath"], before["ppath"]);
    EXPECT_EQ(answer["queryStarts"], before["queryStarts"]);
  }
}

// The automation shows no list, so its forward waits for the pass under way and then goes on,
// where a person's would stay to be shown the list.
TEST_F(ScriptSessionTest, ForwardDuringThePassWaitsForItAndGoesOn) {
  tree.bundle("search/A/InDesign.app");
  start();
  const ordered_json entered = say("enter-nowait");
  ASSERT_EQ(entered["ok"], true);
  ASSERT_EQ(entered["gathering"], true);
  EXPECT_EQ(entered["items"], ordered_json::array());

  const ordered_json forward = say("forward");
  EXPECT_EQ(forward["ok"], true);
  EXPECT_EQ(forward["result"], true);
  EXPECT_EQ(forward["gathering"], false);
  EXPECT_EQ(forward["ppath"], tree.path("search/A"));
  EXPECT_EQ(forward["link"], tree.path("search/A"));
  EXPECT_EQ(forward["alerts"], ordered_json::array());
}

// The title is the pane's once the host has asked for it, and not before.
TEST_F(ScriptSessionTest, TheTitleIsAnsweredOnceTheHostHasAskedForIt) {
  start();
  EXPECT_EQ(say("state")["title"], nullptr);
  const ordered_json titled = say("title");
  ASSERT_TRUE(titled["result"].is_string());
  EXPECT_NE(titled["result"].get<std::string>().find(tests::profile::name()), std::string::npos);
  EXPECT_EQ(titled["title"], titled["result"]);
}

// A choice, typed text and a browse reach the pane as the person's would, and the answer shows
// the controls as the pane left them.
TEST_F(ScriptSessionTest, ChoicesTypedTextAndBrowsingReachThePane) {
  tree.bundle("search/A/InDesign.app").bundle("search/B/InDesign.app");
  tree.bundle("elsewhere/C/InDesign.app");
  start();
  ASSERT_EQ(say("enter")["selected"], 0);

  const ordered_json chosen = say("choose 1");
  EXPECT_EQ(chosen["ok"], true);
  EXPECT_EQ(chosen["selected"], 1);
  EXPECT_EQ(chosen["pathText"], tree.path("search/B"));
  EXPECT_EQ(chosen["folders"], ordered_json({tree.path("search/A"), tree.path("search/B")}));

  const ordered_json none = say("choose 2");
  EXPECT_EQ(none["ok"], false);
  EXPECT_EQ(none["error"], "no entry 2");
  EXPECT_EQ(none["selected"], 1);

  const ordered_json typed = say("type  spaced ");
  EXPECT_EQ(typed["selected"], -1);
  EXPECT_EQ(typed["comboText"], " spaced ");

  const ordered_json cancelled = say("browse");
  EXPECT_EQ(cancelled["ok"], true);
  EXPECT_EQ(cancelled["items"].size(), 2u);
  EXPECT_EQ(cancelled["alerts"], ordered_json::array());

  const ordered_json browsed = say("browse " + tree.path("elsewhere/C/InDesign.app"));
  ASSERT_EQ(browsed["items"].size(), 3u);
  EXPECT_EQ(browsed["selected"], 2);
  EXPECT_EQ(browsed["pathText"], tree.path("elsewhere/C"));
}

// Each alert is answered once, with the answer to the line that showed it.
TEST_F(ScriptSessionTest, AnAlertIsAnsweredOnceWithItsLine) {
  start();
  ASSERT_EQ(say("enter")["items"], ordered_json::array());
  const ordered_json refused = say("forward");
  EXPECT_EQ(refused["ok"], true);
  EXPECT_EQ(refused["result"], false);
  ASSERT_EQ(refused["alerts"].size(), 1u);
  EXPECT_EQ(refused["alerts"][0]["title"], "Error");
  EXPECT_EQ(refused["alerts"][0]["buttons"], 1);
  EXPECT_EQ(say("state")["alerts"], ordered_json::array());
}

// The run's status: cancelled until the pane was left forward, finished from then on whatever
// comes after.
TEST_F(ScriptSessionTest, TheStatusFollowsTheHandOff) {
  tree.bundle("search/A/InDesign.app");
  start();
  EXPECT_EQ(script->endStatus(), kExitCancelled);
  say("enter");
  EXPECT_EQ(script->endStatus(), kExitCancelled);
  ASSERT_EQ(say("forward")["result"], true);
  EXPECT_EQ(script->endStatus(), kExitFinished);
  ASSERT_EQ(say("enter back")["ok"], true);
  EXPECT_EQ(script->endStatus(), kExitFinished);

  bool quit = false;
  EXPECT_EQ(script->answer("quit", quit)["ok"], true);
  EXPECT_TRUE(quit);
}

TEST_F(ScriptSessionTest, ALineTooLongAndAMalformedOneAreAnsweredWithAnError) {
  start();
  const ordered_json tooLong = script->tooLong("enter ");
  EXPECT_EQ(tooLong["cmd"], "enter ...");
  EXPECT_EQ(tooLong["ok"], false);
  EXPECT_EQ(tooLong["error"], "line longer than 65536 bytes");
  const ordered_json unknown = say("frobnicate");
  EXPECT_EQ(unknown["ok"], false);
  EXPECT_EQ(unknown["error"], "unknown command: frobnicate");
  EXPECT_EQ(unknown["queryStarts"], 0);
}

TEST_F(ScriptSessionTest, ABundleThatCannotBeLoadedOpensNothing) {
  ScriptSession broken(SessionOptions{
      .target = std::nullopt, .bundlePath = tree.path("missing.bundle"), .log = &log});
  EXPECT_FALSE(broken.isOpen());
  EXPECT_FALSE(broken.openError().empty());
  EXPECT_EQ(broken.endStatus(), kExitCancelled);
}

}  // namespace
}  // namespace host
