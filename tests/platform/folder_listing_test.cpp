// The one folder listing and the random part of the names made where others may write.
#include "platform/linux/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/descriptor.h"
#include "platform/linux/random_name.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/process_run.h"

namespace platform {
namespace {

std::vector<std::string> namesOf(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name);
  return names;
}

// What find(1) lists in the folder, one name per NUL, sorted by bytes as the listing sorts.
std::vector<std::string> namesFindLists(const std::string& folder) {
  const process_run::Result found = process_run::run(
      "/usr/bin/find", {folder, "-mindepth", "1", "-maxdepth", "1", "-printf", "%f\\0"});
  EXPECT_EQ(found.exitCode, 0) << process_run::describe(found) << found.err;
  std::vector<std::string> names;
  std::istringstream in(found.out);
  for (std::string name; std::getline(in, name, '\0');) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// Names a careless listing gets wrong: hidden ones, ones that are not UTF-8 or hold a line break,
// bytes above 0x7f that a signed comparison would put first, and entries of every kind.
TEST(FolderEntries, ListWhatFindListsInByteOrderWithTheirKinds) {
  tests::BundleTree tree;
  tree.folder("f/sub").folder("f/.hidden").file("f/plain", "").file("f/\xff\xfe", "");
  tree.file("f/line\nbreak", "").file("f/\xc3\xa9t\xc3\xa9", "").file("f/Zed", "");
  tree.link("f/link", "sub").link("f/dangling", "nowhere").fifo("f/fifo");
  const Descriptor folder(::open(tree.path("f").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.valid());

  const std::optional<std::vector<FolderEntry>> entries =
      folderEntries(folder.get(), HiddenEntries::kKept);
  ASSERT_TRUE(entries);
  EXPECT_EQ(namesOf(*entries), namesFindLists(tree.path("f")));
  EXPECT_EQ(namesOf(*entries).front(), ".hidden");
  EXPECT_EQ(namesOf(*entries).back(), "\xff\xfe");
  for (const FolderEntry& entry : *entries) {
    const unsigned char expected = entry.name == "sub" || entry.name == ".hidden"     ? DT_DIR
                                   : entry.name == "link" || entry.name == "dangling" ? DT_LNK
                                   : entry.name == "fifo"                             ? DT_FIFO
                                                                                      : DT_REG;
    // A file system may leave the kind unsaid; it never says a wrong one.
    if (entry.type != DT_UNKNOWN) {
      EXPECT_EQ(entry.type, expected) << entry.name;
    }
  }
}

TEST(FolderEntries, AnEmptyFolderIsNoEntriesAndWhatIsNoFolderIsNone) {
  tests::BundleTree tree;
  tree.folder("empty").file("file", "x");
  const Descriptor empty(::open(tree.path("empty").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(empty.valid());
  const std::optional<std::vector<FolderEntry>> none =
      folderEntries(empty.get(), HiddenEntries::kKept);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  const Descriptor file(::open(tree.path("file").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.valid());
  EXPECT_FALSE(folderEntries(file.get(), HiddenEntries::kKept));
  EXPECT_FALSE(folderEntries(-1, HiddenEntries::kLeftOut));
  EXPECT_FALSE(folderEntriesAt(tree.path("file"), HiddenEntries::kKept));
}

// Hidden are the names that start with a dot, whatever kind of entry they name; a dot further on
// hides nothing.
TEST(FolderEntries, LeftOutHiddenAreTheNamesThatStartWithADot) {
  tests::BundleTree tree;
  tree.folder("f/.hidden").folder("f/..twice").file("f/.file", "").link("f/.link", ".hidden");
  tree.folder("f/shown").file("f/a.b", "").file("f/end.", "").folder("f/ .spaced");
  const std::optional<std::vector<FolderEntry>> entries =
      folderEntriesAt(tree.path("f"), HiddenEntries::kLeftOut);
  ASSERT_TRUE(entries);
  EXPECT_EQ(namesOf(*entries), (std::vector<std::string>{" .spaced", "a.b", "end.", "shown"}));
  const std::optional<std::vector<FolderEntry>> all =
      folderEntriesAt(tree.path("f"), HiddenEntries::kKept);
  ASSERT_TRUE(all);
  EXPECT_EQ(namesOf(*all), namesFindLists(tree.path("f")));
}

TEST(IsFolder, FollowsLinksAndIsFalseForAnythingElse) {
  tests::BundleTree tree;
  tree.folder("folder").file("file", "").link("to folder", "folder").link("to file", "file");
  tree.link("dangling", "nowhere").fifo("fifo");
  const struct {
    const char* name;
    bool folder;
  } cases[] = {{"folder", true},    {"to folder", true}, {"file", false},   {"to file", false},
               {"dangling", false}, {"fifo", false},     {"missing", false}};
  for (const auto& c : cases) EXPECT_EQ(isFolder(tree.path(c.name)), c.folder) << c.name;
}

TEST(RandomHexDigits, GivesAsManyLowercaseHexDigitsAsAskedAndNeverTheSameTwice) {
  for (const std::size_t count : {0u, 1u, 6u, 12u, 16u, 33u}) {
    const std::string digits = randomHexDigits(count);
    EXPECT_EQ(digits.size(), count);
    EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << digits;
  }
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(randomHexDigits(16));
  EXPECT_EQ(seen.size(), 1000u);
  // Every digit turns up, in the odd places as in the even ones.
  std::set<char> even, odd;
  for (int i = 0; i < 1000; ++i) {
    const std::string digits = randomHexDigits(2);
    even.insert(digits[0]);
    odd.insert(digits[1]);
  }
  EXPECT_EQ(even.size(), 16u);
  EXPECT_EQ(odd.size(), 16u);
}

}  // namespace
}  // namespace platform
