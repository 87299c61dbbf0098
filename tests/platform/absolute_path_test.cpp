#include "platform/linux/absolute_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/bundle_tree.h"

namespace {

using platform::absolutePath;
using tests::BundleTree;

// The folder the system finds at path, or none when it finds nothing there.
std::optional<std::string> systemFolder(const std::string& path) {
  const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::optional<std::string>(real.get()) : std::nullopt;
}

// A volume whose Applications folder holds links of every kind into a folder beside it.
class LinkedTree : public ::testing::Test {
 protected:
  LinkedTree() {
    tree.folder("V/Applications/real")
        .bundle("V/other/X.app")
        .folder("V/other/deep")
        .file("V/Applications/file.txt", "")
        .link("V/Applications/lnk", "../other/deep")
        .link("V/Applications/abs", tree.path("V/other/deep"))
        .link("V/Applications/chain", "lnk")
        .link("V/Applications/dotted", "../other/deep/../deep")
        .link("V/Applications/up", "..")
        .link("V/Applications/dangling", "missing")
        .link("V/Applications/broken", "missing/../../other/deep")
        .link("V/Applications/loop", "loop")
        .link("V/Applications/tofile", "file.txt")
        .fifo("V/Applications/fifo")
        .link("V/Applications/tofifo", "fifo");
  }

  BundleTree tree;
};

struct Case {
  const char* path;      // below the tree
  const char* absolute;  // below the tree; "" for the tree itself
  bool systemFindsIt;    // else the ".." is kept as written
};

TEST_F(LinkedTree, DotDotIsResolvedAsTheSystemResolvesItOrKeptAsWritten) {
  const Case cases[] = {
      // After a link, ".." is the parent of the link's target.
      {"V/Applications/lnk/../X.app", "V/other/X.app", true},
      {"V/Applications/abs/../X.app", "V/other/X.app", true},
      {"V/Applications/chain/../X.app", "V/other/X.app", true},
      {"V/Applications/dotted/../X.app", "V/other/X.app", true},
      {"V/Applications/lnk/../../other/deep/..", "V/other", true},
      {"V/Applications/up/..", "", true},
      {"V//./Applications/lnk/./../X.app/", "V/other/X.app", true},
      // After a real folder, ".." takes it away.
      {"V/Applications/../other/X.app", "V/other/X.app", true},
      {"V/Applications/real/../../other", "V/other", true},
      // A link that no ".." follows stays as written.
      {"V/Applications/lnk", "V/Applications/lnk", true},
      {"V/Applications/lnk/", "V/Applications/lnk", true},
      // Where the system finds nothing, nothing is guessed.
      {"V/Applications/dangling/../X.app", "V/Applications/dangling/../X.app", false},
      {"V/Applications/broken/../X.app", "V/Applications/broken/../X.app", false},
      {"V/Applications/loop/../X.app", "V/Applications/loop/../X.app", false},
      {"V/Applications/tofile/../X.app", "V/Applications/tofile/../X.app", false},
      {"V/Applications/file.txt/../real", "V/Applications/file.txt/../real", false},
      // Looked at, never opened: a FIFO cannot hold the answer up.
      {"V/Applications/fifo/../real", "V/Applications/fifo/../real", false},
      {"V/Applications/tofifo/../real", "V/Applications/tofifo/../real", false},
      {"V/missing/../other/./deep/..", "V/missing/../other/deep/..", false},
  };
  for (const Case& c : cases) {
    const std::string given = tree.root() + "/" + c.path;
    const std::string expected = *c.absolute ? tree.path(c.absolute) : tree.root();
    EXPECT_EQ(absolutePath(given), expected) << c.path;
    // The tree lies at its real path, so the text names what the system finds at the path given.
    if (c.systemFindsIt) {
      EXPECT_EQ(systemFolder(expected), systemFolder(given)) << c.path;
    } else {
      EXPECT_EQ(systemFolder(given), std::nullopt) << c.path;
    }
  }
}

TEST_F(LinkedTree, ARelativePathStartsInTheWorkingFolder) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(tree.path("V/Applications"));
  const std::optional<std::string> bundle = absolutePath("lnk/../X.app");
  const std::optional<std::string> here = absolutePath(".");
  const std::optional<std::string> up = absolutePath("..");
  const std::optional<std::string> missing = absolutePath("x//y/");
  std::filesystem::current_path(before);
  EXPECT_EQ(bundle, tree.path("V/other/X.app"));
  EXPECT_EQ(here, tree.path("V/Applications"));
  EXPECT_EQ(up, tree.path("V"));
  EXPECT_EQ(missing, tree.path("V/Applications/x/y"));
}

TEST(AbsolutePath, WithoutDotDotTheDiskIsNotAsked) {
  // None of these exists; only a ".." would need to know what is there.
  const struct {
    const char *path, *absolute;
  } cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"/./", "/"},
      {"/..", "/"},
      {"/no such folder//b/./c/.", "/no such folder/b/c"},
      {"/no such folder/.b/..c", "/no such folder/.b/..c"},
  };
  for (const auto& c : cases) EXPECT_EQ(absolutePath(c.path), c.absolute) << c.path;
  EXPECT_EQ(absolutePath(""), std::nullopt);
}

}  // namespace
