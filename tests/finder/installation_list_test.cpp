#include "finder/installation_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "finder/same_folder.h"
#include "platform/linux/posix_file_system.h"
#include "tests/pane/doubles/fake_file_system.h"
#include "tests/platform/scratch_folders.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using finder::InstallationList;

// Paths that lead to no folder: the text rule alone.
class NoFolders : public ::testing::Test {
 protected:
  pane_doubles::Journal journal;
  pane_doubles::FakeFileSystem fileSystem{journal};
};

TEST_F(NoFolders, AFolderIsListedOnceWhateverItsLetterCase) {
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
    EXPECT_EQ(finder::listsFolder(folders, c.folder, fileSystem), c.listed);
  }
  EXPECT_FALSE(finder::listsFolder({}, "/Browsed", fileSystem));
  // Only texts that differ in case alone are looked up on the disk.
  EXPECT_THAT(journal.entries(),
              ::testing::ElementsAre("fs.folderIdentity(/Browsed)", "fs.folderIdentity(/BROWSED)",
                                     "fs.folderIdentity(/Volumes/Été/Apps)",
                                     "fs.folderIdentity(/volumes/ÉTÉ/apps)"));
}

// Two spellings that differ in case alone are two folders where the file system tells case apart,
// and one where it does not; a link under the other spelling shows the second, as a file system
// that ignores case shows every spelling of a name.
TEST(InstallationListOnDisk, ACaseVariantIsListedOnceOnlyWhereItIsTheSameFolder) {
  const scratch::TemporaryFolder root;
  std::filesystem::create_directories(root / "V/Applications/Acme");
  platform::PosixFileSystem fileSystem;
  if (fileSystem.folderIdentity(root / "V/APPLICATIONS")) {
    GTEST_SKIP() << root.path() << " is on a file system that ignores letter case";
  }
  std::filesystem::create_directories(root / "V/APPLICATIONS/Acme");
  std::filesystem::create_directories(root / "V/Applications/Moved aside");
  ASSERT_EQ(::symlink("Applications", (root / "V/applications").c_str()), 0);
  const std::vector<std::string> listed = {root / "V/Applications/Acme",
                                           root / "V/Applications/Gone",
                                           root / "V/APPLICATIONS/Moved aside"};
  const struct {
    const char* folder;
    bool listed;
  } cases[] = {
      {"V/Applications/Acme", true},
      {"V/APPLICATIONS/Acme", false},  // another folder, nobody's in the attack
      {"V/applications/Acme", true},   // the same folder
      {"V/APPLICATIONS/Gone", true},   // no folder on either side: the text says
      // A folder on one side only: the listed one is gone for now (nobody moved theirs aside
      // while root browsed), and the real copy is another folder.
      {"V/Applications/Moved aside", false},
      {"V/APPLICATIONS/Other", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(finder::listsFolder(listed, root / c.folder, fileSystem), c.listed);
  }
  const InstallationList added = finder::unlistedEntries(
      {{"InDesign CC 2014", "InDesign CC 2014 (1)"}, listed},
      {root / "V/APPLICATIONS/Acme", root / "V/applications/Acme"}, fileSystem);
  EXPECT_EQ(added.folders, std::vector<std::string>{root / "V/APPLICATIONS/Acme"});
}

// What a discovery pass appends behind the entries already listed (those the user browsed to while
// it gathered).
TEST_F(NoFolders, UnlistedEntriesFollowTheListedOnesUnderNamesUniqueAmongAll) {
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
    const InstallationList added = finder::unlistedEntries(c.listed, c.found, fileSystem);
    EXPECT_EQ(added.names, c.added.names);
    EXPECT_EQ(added.folders, c.added.folders);
  }
}

}  // namespace
