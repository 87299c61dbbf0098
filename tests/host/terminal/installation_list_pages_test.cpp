/*
 * Checks which slice of a list is shown when it may be too long for the screen. Each row of the
 * table lays out a list, turns it with keys, laying it out again after each, and then lays it out
 * once more with a count, choice or height that may have changed. The pager carries its page from
 * one layout to the next, so that last layout shows whether the page is kept or follows the
 * choice. A separate test covers keys that must not turn anything.
 */
#include "host/terminal/installation_list_pages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

// A list shown, turned with keys, and shown again on a screen that may have changed meanwhile.
struct PagesCase {
  // Also the source of the test's name, so two cases must differ in their letters or digits, not
  // just in spaces or punctuation.
  const char* what;
  std::size_t count;
  // Counted from 0; -1 when nothing is chosen.
  long selected;
  std::size_t rows;  // the rows left for entries unpaged; a page's own lines take two of them
  // Each must be accepted as a paging key, even where it has no page to turn to.
  std::vector<std::string> keys;
  // The list, the choice and the screen when it is shown after the keys.
  std::size_t countAfter;
  long selectedAfter;
  std::size_t rowsAfter;
  // What that screen shows.
  bool paged;
  // The entries shown run from first up to but not including end, counted from 0: the last page of
  // 25 entries, ten a page, is 20 to 25.
  std::size_t first;
  std::size_t end;
  // The chosen entry when it lies outside the page, as 5 does on the page from 10 to 20; empty
  // when the page holds it or nothing is chosen.
  std::optional<std::size_t> chosenElsewhere;
};

class InstallationListPagesTest : public testing::TestWithParam<PagesCase> {};

TEST_P(InstallationListPagesTest, ShowsThePageThatTheListTheChoiceAndTheKeysAskFor) {
  const PagesCase& c = GetParam();
  const auto rowsFor = [](std::size_t rows) {
    // Twelve rows leave ten entries on a page. The subtraction is unsigned, so a paged height
    // below 2 would wrap round to a huge one.
    return [rows](bool paged) { return paged ? rows - 2 : rows; };
  };
  InstallationListPages pages;
  pages.layOut(c.count, c.selected, rowsFor(c.rows));
  for (const std::string& key : c.keys) {
    // True says that the key is one for paging, not that the page moved: p on the first page and n
    // on an empty list give it too.
    EXPECT_TRUE(pages.turn(key, c.count)) << key;
    pages.layOut(c.count, c.selected, rowsFor(c.rows));
  }
  // With nothing changed this must keep the turned page: choice 5 after one n stays at 10 to 20.
  // With the choice moved to 75 it must go to 70 to 80. On a screen grown to 22 rows, a page
  // turned to 10 keeps that start and runs to 30.
  pages.layOut(c.countAfter, c.selectedAfter, rowsFor(c.rowsAfter));
  EXPECT_EQ(pages.paged(), c.paged);
  EXPECT_EQ(pages.first(), c.first);
  EXPECT_EQ(pages.end(), c.end);
  EXPECT_EQ(pages.chosenElsewhere(), c.chosenElsewhere);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, InstallationListPagesTest,
    testing::Values(
        PagesCase{"a list that fits is shown whole", 5, 2, 12, {}, 5, 2, 12, false, 0, 5, {}},
        PagesCase{"an empty list pages nothing", 0, -1, 12, {"n"}, 0, -1, 12, false, 0, 0, {}},
        PagesCase{"a long list opens on the chosen entry's page",
                  100,
                  45,
                  12,
                  {},
                  100,
                  45,
                  12,
                  true,
                  40,
                  50,
                  {}},
        PagesCase{"without a choice it opens on the first page",
                  100,
                  -1,
                  12,
                  {},
                  100,
                  -1,
                  12,
                  true,
                  0,
                  10,
                  {}},
        PagesCase{"n turns on, and the chosen entry is shown above the page",
                  100,
                  5,
                  12,
                  {"n"},
                  100,
                  5,
                  12,
                  true,
                  10,
                  20,
                  5},
        PagesCase{"the last page is short, and n keeps it",
                  25,
                  24,
                  12,
                  {"n", "n"},
                  25,
                  24,
                  12,
                  true,
                  20,
                  25,
                  {}},
        PagesCase{"p on the first page keeps it", 100, 0, 12, {"p"}, 100, 0, 12, true, 0, 10, {}},
        PagesCase{"p turns back", 100, 0, 12, {"n", "n", "p"}, 100, 0, 12, true, 10, 20, 0},
        PagesCase{"a new choice turns to its page",
                  100,
                  5,
                  12,
                  {"n", "n"},
                  100,
                  75,
                  12,
                  true,
                  70,
                  80,
                  {}},
        PagesCase{"a shorter list turns to the chosen entry's page",
                  100,
                  5,
                  12,
                  {"n", "n", "n"},
                  40,
                  35,
                  12,
                  true,
                  30,
                  40,
                  {}},
        PagesCase{"a list that shrinks to fit is shown whole",
                  100,
                  5,
                  12,
                  {"n", "n", "n"},
                  8,
                  5,
                  12,
                  false,
                  0,
                  8,
                  {}},
        // Turned pages stay turned for the same list and choice, unless the list no longer pages.
        PagesCase{"a list the grown terminal fits is shown from its start",
                  30,
                  0,
                  12,
                  {"n", "n"},
                  30,
                  0,
                  40,
                  false,
                  0,
                  30,
                  {}},
        PagesCase{"a taller page starts where the turned one did",
                  100,
                  0,
                  12,
                  {"n"},
                  100,
                  0,
                  22,
                  true,
                  10,
                  30,
                  0}),
    [](const testing::TestParamInfo<PagesCase>& info) {
      // GoogleTest takes no spaces or punctuation in a parameterized test's name, so only letters
      // and digits are kept: "p turns back" becomes "pturnsback".
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(InstallationListPagesKeys, OnlyNAndPTurnPages) {
  InstallationListPages pages;
  // A hundred entries at ten a page leave pages to turn to, so a key wrongly taken as n has
  // somewhere to go.
  pages.layOut(100, 0, [](bool paged) -> std::size_t { return paged ? 10 : 12; });
  // Only the exact key counts: a capital, a longer word, an entry's number and a trailing space
  // are all turned down, so trimming is left to the caller.
  for (const char* key : {"", "N", "next", "1", "n "}) {
    EXPECT_FALSE(pages.turn(key, 100)) << key;
    EXPECT_EQ(pages.first(), 0u) << key;
  }
}

}  // namespace
}  // namespace host
