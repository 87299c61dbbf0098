#include "finder/installation_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using finder::InstallationList;

TEST(InstallationList, AFolderIsListedOnceWhateverItsLetterCase) {
  const struct {
    const char* folder;
    bool listed;
  } cases[] = {
      {"/Browsed", true},
      {"/BROWSED", true},
      {"/Volumes/Été/Apps", true},
      {"/volumes/ÉTÉ/apps", true},
      {"/Browsed/", false},  // a different text, though the same folder on disk
      {"/Brow", false},
      {"/Browsed/Sub", false},
      {"", false},
  };
  const std::vector<std::string> folders = {"/Browsed", "/Volumes/Été/Apps"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(finder::listsFolder(folders, c.folder), c.listed);
  }
  EXPECT_FALSE(finder::listsFolder({}, "/Browsed"));
}

// What a discovery pass appends behind the entries already listed (those the user browsed to while
// it gathered).
TEST(InstallationList, UnlistedEntriesFollowTheListedOnesUnderNamesUniqueAmongAll) {
  const std::string kName = profile::name();
  const struct {
    const char* name;
    InstallationList listed;
    std::vector<std::string> found;
    InstallationList added;
  } cases[] = {
      {"nothing listed: every folder found, named as a pass names its own",
       {},
       {"/A", "/B", "/C"},
       {{kName, kName + " (1)", kName + " (2)"}, {"/A", "/B", "/C"}}},
      {"one browsed entry: the found ones are numbered behind it",
       {{kName}, {"/Browsed"}},
       {"/A", "/B"},
       {{kName + " (1)", kName + " (2)"}, {"/A", "/B"}}},
      {"a found folder already listed is left out, ignoring case",
       {{kName}, {"/Browsed"}},
       {"/BROWSED", "/A"},
       {{kName + " (1)"}, {"/A"}}},
      {"every found folder already listed: nothing to append",
       {{kName, kName + " (1)"}, {"/First", "/Second"}},
       {"/second", "/First"},
       {}},
      {"nothing found", {{kName}, {"/Browsed"}}, {}, {}},
      {"a listed name that is not the base leaves the base free",
       {{kName + " (1)"}, {"/Browsed"}},
       {"/A", "/B"},
       {{kName, kName + " (2)"}, {"/A", "/B"}}},
      {"the found folders are only compared with the listed ones, so a result found twice stays",
       {{kName}, {"/Browsed"}},
       {"/A", "/A"},
       {{kName + " (1)", kName + " (2)"}, {"/A", "/A"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const InstallationList added = finder::unlistedEntries(c.listed, c.found);
    EXPECT_EQ(added.names, c.added.names);
    EXPECT_EQ(added.folders, c.added.folders);
  }
}

}  // namespace
