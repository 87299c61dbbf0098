// The option table checks each value by its option's kind before a command sees it, and a command
// reads the value back through the option it declared.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/commands/command_line.h"
#include "host/commands/options.h"
#include "host/commands/user_interfaces.h"

namespace host {
namespace {

using Strings = std::vector<std::string>;

// Follows the contract of an option's own check: nullopt accepts the value, and a string is the
// refusal to print. "max" gives "no x in max", which appears after the "installpane try: " prefix.
std::optional<std::string> noX(std::string_view value) {
  if (value.find('x') == std::string_view::npos) return std::nullopt;
  return "no x in " + std::string(value);
}

constexpr Flag kQuiet{"--quiet", "be quiet"};
// The value text doubles as the list of choices, split at the bars. In the message, %s stands for
// the refused value in quotes.
constexpr ChoiceOption kColour{"--colour", "red|green|blue", "a colour", "no colour %s"};
// Both bounds belong to the range: the tests below accept -3 and 40 and refuse -4 and 41.
constexpr NumberOption kCount{"--count", "N", "how many", -3, 40, "no count %s"};
constexpr TextOption kName{"--name", "NAME", "a name", false, noX};
constexpr TextOption kRoot{"--root", "DIR", "a root", true};
// Left out of kOptions on purpose, to show what reading an option gives when the command never
// declared it.
constexpr TextOption kElsewhere{"--elsewhere", "X", "in no table here"};
constexpr Option kOptions[] = {kQuiet, kColour, kCount, kName, kRoot};
// Takes any number of operands, none included, so that a refusal in these tests comes from an
// option value and not from the operand count.
constexpr Subcommand kTry{"try", "", "", kOptions, {"[ARG...]", "ARG", 0, kAnyNumber}, "", nullptr};

struct Parsed {
  std::optional<Arguments> args;
  std::string err;
};

Parsed parse(const Strings& args) {
  ::testing::internal::CaptureStderr();
  // Parsing has to happen between the start of the capture and its end in the return below, or its
  // message would miss err.
  std::optional<Arguments> parsed = parseArguments(kTry, args);
  return {std::move(parsed), ::testing::internal::GetCapturedStderr()};
}

TEST(OptionTable, RefusesAValueItsOptionDoesNotTakeInTheOptionsOwnLine) {
  // The line holds only what follows the command prefix. Matching a choice is exact in case and
  // length, and a number must be the whole text without plus sign, blank or suffix. The twenty
  // nines exceed 64 bits and must be refused like any other number out of range, not wrapped.
  const struct {
    Strings args;
    std::string line;
  } cases[] = {
      {{"--colour", "purple"}, "no colour \"purple\""},
      {{"--colour", "re"}, "no colour \"re\""},  // a choice's start is no choice
      {{"--colour", "red|green"}, "no colour \"red|green\""},
      {{"--colour", "RED"}, "no colour \"RED\""},
      {{"--count", "41"}, "no count \"41\""},
      {{"--count", "-4"}, "no count \"-4\""},
      {{"--count", "+3"}, "no count \"+3\""},
      {{"--count", " 3"}, "no count \" 3\""},
      {{"--count", "3x"}, "no count \"3x\""},
      {{"--count", "99999999999999999999"}, "no count \"99999999999999999999\""},
      {{"--name", "max"}, "no x in max"},
      // Checked where it stands, also after a value that is fine.
      {{"--count", "2", "--colour", "red", "--name", "x"}, "no x in x"},
  };
  for (const auto& [args, line] : cases) {
    const Parsed parsed = parse(args);
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_FALSE(parsed.args.has_value());
    // Compares all of standard error, so a second message or a usage text after the line would
    // fail.
    EXPECT_EQ(parsed.err, "installpane try: " + line + "\n");
  }
}

TEST(OptionTable, GivesEachValueTypedThroughItsOption) {
  // A word after an option that takes a value is that value even when it starts with a dash, as
  // with -3, -b and "-". The bare "--" ends the options, so the last --count is an operand and
  // does not ask for a number.
  const Parsed parsed = parse({"--count", "-3", "--root", "/a", "--colour", "blue", "--quiet",
                               "--root", "-b", "--name", "-", "--", "--count"});
  ASSERT_TRUE(parsed.args.has_value()) << parsed.err;
  const Arguments& args = *parsed.args;
  EXPECT_TRUE(args.has(kQuiet));
  EXPECT_EQ(args.value(kColour), "blue");
  EXPECT_EQ(args.value(kCount), std::optional<std::int64_t>(-3));
  EXPECT_EQ(args.value(kName), "-");
  // Both uses of --root are kept, in the order given.
  EXPECT_EQ(args.values(kRoot), (Strings{"/a", "-b"}));
  EXPECT_EQ(args.operands, Strings{"--count"});
  EXPECT_EQ(args.value(kElsewhere), std::nullopt);

  // The upper bound itself is accepted. Options that were not given read as false, nullopt or an
  // empty list, without an error.
  const Parsed none = parse({"--count", "40"});
  ASSERT_TRUE(none.args.has_value()) << none.err;
  EXPECT_FALSE(none.args->has(kQuiet));
  EXPECT_EQ(none.args->value(kCount), std::optional<std::int64_t>(40));
  EXPECT_EQ(none.args->value(kColour), std::nullopt);
  EXPECT_TRUE(none.args->values(kRoot).empty());
}

// The choices --ui offers are the interfaces run can start, neither more nor fewer.
TEST(OptionTable, TheUserInterfacesAreTheChoicesOfUi) {
  std::string names;
  // Joins the names in table order with a bar between them, so the comparison below fails on a
  // different order as well as on a missing interface.
  for (const UiEntry& entry : userInterfaces()) {
    names += (names.empty() ? "" : "|") + entry.name;
    // Compares addresses: entry is a reference, so the lookup must return the table's own element
    // and not an equal copy.
    EXPECT_EQ(userInterfaceNamed(entry.name), &entry);
  }
  EXPECT_EQ(names, kUi.value);
  // The joined list is not itself a name, so the lookup must match a whole single entry.
  EXPECT_EQ(userInterfaceNamed("terminal|script"), nullptr);
}

}  // namespace
}  // namespace host
