/*
 * Checks how parseScriptLine turns one line of automation text into a command, an error or a blank
 * line. Two parameterised suites feed it tables of lines: one compares the parsed command with the
 * expected one, the other asks only for an error with some text. Two plain tests then pin the name
 * inside the unknown-command error and the lines that count as blank. The cases share no state, so
 * a new form needs just a row in the right table.
 */
#include "host/automation/script_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

using Kind = ScriptCommand::Kind;

// The defaults describe a bare command. An absent argument is not the same as an empty one: the
// row for "type" expects "", while those for "browse" and "target none" expect none at all.
ScriptCommand command(Kind kind, std::optional<std::string> argument = std::nullopt,
                      std::int32_t direction = 0, long index = 0) {
  ScriptCommand expected;
  expected.kind = kind;
  expected.argument = std::move(argument);
  expected.direction = direction;
  expected.index = index;
  return expected;
}

struct GoodLine {
  std::string line;
  ScriptCommand expected;
};

class ScriptParserGoodLine : public testing::TestWithParam<GoodLine> {};

TEST_P(ScriptParserGoodLine, GivesItsCommand) {
  const ScriptLine parsed = parseScriptLine(GetParam().line);
  // The assertion has to end the test on another alternative, since std::get would throw there.
  ASSERT_TRUE(std::holds_alternative<ScriptCommand>(parsed)) << GetParam().line;
  EXPECT_EQ(std::get<ScriptCommand>(parsed), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptParserGoodLine,
    testing::Values(
        GoodLine{"title", command(Kind::kTitle)}, GoodLine{"enter", command(Kind::kEnter)},
        GoodLine{"enter back", command(Kind::kEnter, std::nullopt, 1)},
        GoodLine{"enter-nowait", command(Kind::kEnterNoWait)},
        GoodLine{"wait", command(Kind::kWait)},
        GoodLine{"choose 0", command(Kind::kChoose, std::nullopt, 0, 0)},
        GoodLine{"choose 12", command(Kind::kChoose, std::nullopt, 0, 12)},
        // Typed text and paths are taken as they stand, spaces included.
        GoodLine{"type  two  spaces ", command(Kind::kType, " two  spaces ")},
        GoodLine{"type", command(Kind::kType, "")},
        GoodLine{"browse /Volumes/My Disk/App.app",
                 command(Kind::kBrowse, "/Volumes/My Disk/App.app")},
        GoodLine{"browse", command(Kind::kBrowse)}, GoodLine{"forward", command(Kind::kForward)},
        GoodLine{"back", command(Kind::kBack)},
        GoodLine{"target /Volumes/Data", command(Kind::kTarget, "/Volumes/Data")},
        GoodLine{"target none", command(Kind::kTarget)}, GoodLine{"state", command(Kind::kState)},
        GoodLine{"quit", command(Kind::kQuit)},
        // A script written with CRLF line ends.
        GoodLine{"browse /a b.app\r", command(Kind::kBrowse, "/a b.app")}));

class ScriptParserBadLine : public testing::TestWithParam<std::string> {};

TEST_P(ScriptParserBadLine, GivesAnErrorText) {
  const ScriptLine parsed = parseScriptLine(GetParam());
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << GetParam();
  EXPECT_FALSE(std::get<ScriptError>(parsed).message.empty());
}

// Names match in exact case and from the first character, so "TITLE" and " title" fail. "choose"
// takes digits alone: a sign, a fraction, a trailing space or a number too large for long is an
// error. One final \r passes as part of the line end, but two do not. The explicit length 7 keeps
// the NUL and the x in the string; without it the text would end at "title", which is a valid
// command.
INSTANTIATE_TEST_SUITE_P(Malformed, ScriptParserBadLine,
                         testing::Values("frobnicate", "TITLE", "enter forward", "enter back now",
                                         "enter-nowait back", "wait 5", "choose", "choose ",
                                         "choose one", "choose -1", "choose +1", "choose 1.5",
                                         "choose 1 ", "choose 99999999999999999999999", "browse ",
                                         "forward 0", "back 1", "target", "target ", "state now",
                                         "quit now", " title", "\ttitle",
                                         std::string("title\0x", 7), "\xff\xfe", "enter\r\r"));

TEST(ScriptParser, UnknownCommandErrorNamesTheCommand) {
  const ScriptLine parsed = parseScriptLine("frobnicate 3");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  EXPECT_NE(std::get<ScriptError>(parsed).message.find("frobnicate"), std::string::npos);
}

TEST(ScriptParser, WhiteSpaceAloneIsNoCommand) {
  // An empty line of a CRLF script arrives as a lone \r, so that counts as blank too.
  for (const char* line : {"", " ", "\t  ", "\r"}) {
    EXPECT_TRUE(std::holds_alternative<BlankLine>(parseScriptLine(line))) << '"' << line << '"';
  }
}

}  // namespace
}  // namespace host
