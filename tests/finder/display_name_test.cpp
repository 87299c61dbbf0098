#include "finder/display_name.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "finder/profile.h"
#include "platform/text.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

// The definition as written: one walk of the whole list for every name asked for.
std::string literalDisplayName(const std::vector<std::string>& names) {
  const std::string base = cCSAppDisplayName;
  std::string candidate = base;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (platform::equalsIgnoringCase(candidate, names[i])) {
      candidate = base + " (" + std::to_string(i + 1) + ")";
    }
  }
  return candidate;
}

// Names drawn mostly from the candidates themselves, in other letter cases, so that matches come
// often and out of order; a few others, not ASCII, that a caseless comparison must still decide.
std::vector<std::string> adversarialNames(std::mt19937& random, std::size_t count) {
  const std::string base = cCSAppDisplayName;
  const std::vector<std::string> others = {"Other",
                                           "ÉTÉ",
                                           "été",
                                           "",
                                           base + " ",
                                           base + " (0)",
                                           "İ" + profile::otherCase(base.substr(1))};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned kind = random() % 4;
    std::string name = kind == 0   ? others[random() % others.size()]
                       : kind == 1 ? base
                                   : base + " (" + std::to_string(random() % (count + 2)) + ")";
    for (char& c : name) {
      if (random() % 3 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    names.push_back(name);
  }
  return names;
}

TEST(DisplayName, GivesTheWorkedExamples) {
  const std::string name = profile::name();
  const struct {
    std::vector<std::string> names;
    std::string result;
  } cases[] = {
      {{}, name},
      {{name}, name + " (1)"},
      {{name, name + " (1)"}, name + " (2)"},
      {{profile::otherCase(name)}, name + " (1)"},
      {{"Other", name}, name + " (2)"},
      {{name, "Other", name + " (1)"}, name + " (3)"},
      {{name + " (1)", name}, name + " (2)"},
      {{name + " (2)", name}, name + " (2)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finder::getDisplayName(c.names), c.result) << ::testing::PrintToString(c.names);
  }
}

// Every prefix of every list, through the exported function and the fold, against the definition.
TEST(DisplayName, TheFoldGivesTheDefinitionsNames) {
  std::mt19937 random(20261218);
  for (int round = 0; round < 200; ++round) {
    const std::vector<std::string> names = adversarialNames(random, random() % 40);
    finder::DisplayNameFold fold;
    for (std::size_t n = 0; n <= names.size(); ++n) {
      const std::vector<std::string> prefix(names.begin(),
                                            names.begin() + static_cast<std::ptrdiff_t>(n));
      const std::string expected = literalDisplayName(prefix);
      ASSERT_EQ(fold.next(), expected) << ::testing::PrintToString(prefix);
      ASSERT_EQ(finder::getDisplayName(prefix), expected) << ::testing::PrintToString(prefix);
      ASSERT_EQ(finder::DisplayNameFold(prefix).next(), expected);
      if (n < names.size()) fold.append(names[n]);
    }
  }
}

// A list grown by its own names interleaved with entries browsed in, as discovery and the browse
// grow the combo box: the fold started over the list so far goes on as the definition does.
TEST(DisplayName, AFoldStartedOverAListGoesOnAsTheDefinition) {
  std::mt19937 random(7);
  std::vector<std::string> names = adversarialNames(random, 10);
  finder::DisplayNameFold fold(names);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(fold.next(), literalDisplayName(names));
    if (i % 7 == 0) {
      names.push_back(adversarialNames(random, 1).front());
      fold.append(names.back());
    } else {
      names.push_back(fold.appendNext());
    }
  }
}

TEST(DisplayName, AListGrownByItsOwnResultsCountsUp) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back(finder::getDisplayName(names));
  EXPECT_EQ(names[0], profile::name());
  EXPECT_EQ(names[1], profile::name() + " (1)");
  EXPECT_EQ(names[11], profile::name() + " (11)");
}

}  // namespace
