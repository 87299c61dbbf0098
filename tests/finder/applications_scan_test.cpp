#include "finder/applications_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/disk_bundle_reader.h"
#include "tests/support/bundle_tree.h"

namespace {

using tests::BundleContents;
using tests::BundleTree;

const std::string kName = "InDesign CC 2014";

struct Scan {
  std::vector<std::string> folders;
  std::vector<std::string> names;
};

Scan scan(const BundleTree& tree, const std::string& folder, std::int32_t depth,
          std::vector<std::string> names = {}) {
  std::vector<std::string> folders =
      finder::getBundles(platform::DiskBundleReader(), tree.path(folder), names, depth);
  return {folders, names};
}

std::vector<std::string> paths(const BundleTree& tree, std::initializer_list<const char*> rel) {
  std::vector<std::string> out;
  for (const char* r : rel) out.push_back(tree.path(r));
  return out;
}

std::vector<std::string> numbered(std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(i == 0 ? kName : kName + " (" + std::to_string(i) + ")");
  }
  return out;
}

TEST(ApplicationsScan, ABundleDirectlyInTheFolderGivesTheFolderItself) {
  BundleTree tree;
  tree.bundle("Applications/InDesign CC 2014.app");
  const Scan found = scan(tree, "Applications", 1);
  EXPECT_EQ(found.folders, paths(tree, {"Applications"}));
  EXPECT_EQ(found.names, numbered(1));
}

// Each search spends one unit of the call's own depth, which stays spent for the rest of its
// listing; the folders searched get what is left at that point.
TEST(ApplicationsScan, SpendsTheDepthOnTheFirstMatchingFoldersInListingOrder) {
  BundleTree tree;
  tree.bundle("Applications/Utilities/U.app")
      .bundle("Applications/InDesign A/A.app")
      .bundle("Applications/InDesign A/InDesign Sub/S.app")
      .bundle("Applications/InDesign B/B.app")
      .bundle("Applications/InDesign B/InDesign Sub/T.app")
      .bundle("Applications/InDesign C/C.app");
  const struct {
    std::int32_t depth;
    std::vector<std::string> folders;
  } cases[] = {
      {-1, {}},
      {0, {}},
      {1, paths(tree, {"Applications/InDesign A"})},
      {2, paths(tree, {"Applications/InDesign A", "Applications/InDesign A/InDesign Sub",
                       "Applications/InDesign B"})},
      {3, paths(tree, {"Applications/InDesign A", "Applications/InDesign A/InDesign Sub",
                       "Applications/InDesign B", "Applications/InDesign B/InDesign Sub",
                       "Applications/InDesign C"})},
  };
  for (const auto& c : cases) {
    const Scan found = scan(tree, "Applications", c.depth);
    EXPECT_EQ(found.folders, c.folders) << "depth " << c.depth;
    EXPECT_EQ(found.names, numbered(c.folders.size())) << "depth " << c.depth;
  }
}

TEST(ApplicationsScan, TheFirstMatchingFolderInByteOrderIsSearched) {
  BundleTree tree;
  tree.bundle("Applications/InDesign A/A.app").bundle("Applications/A copy of InDesign B/B.app");
  EXPECT_EQ(scan(tree, "Applications", 1).folders,
            paths(tree, {"Applications/A copy of InDesign B"}));
}

TEST(ApplicationsScan, WithNoDepthOnlyTheFoldersOwnEntriesAreTested) {
  BundleTree tree;
  tree.bundle("Applications/InDesign.app").bundle("Applications/InDesign A/A.app");
  for (const std::int32_t depth : {0, -1, INT32_MIN}) {
    EXPECT_EQ(scan(tree, "Applications", depth).folders, paths(tree, {"Applications"}));
  }
}

TEST(ApplicationsScan, TheKeywordMatchesAnywhereInTheFullPathInAnyCase) {
  const struct {
    const char* applications;
    const char* searched;
  } cases[] = {
      {"Applications", "Applications/myindesigntools"},
      {"Applications", "Applications/INDESIGN"},
      // The volume part holds the keyword: the first plain folder is searched whatever its name.
      {"Volumes/InDesign HD/Applications", "Volumes/InDesign HD/Applications/Alpha"},
  };
  for (const auto& c : cases) {
    BundleTree tree;
    tree.bundle(std::string(c.searched) + "/X.app")
        .bundle(std::string(c.applications) + "/Zeta/Z.app")
        .bundle(std::string(c.applications) + "/In Design/Y.app");
    EXPECT_EQ(scan(tree, c.applications, 1).folders, paths(tree, {c.searched})) << c.searched;
  }
}

TEST(ApplicationsScan, ABundleIsNeverSearchedWhetherItQualifiesOrNot) {
  BundleTree tree;
  tree.bundle("Applications/InDesign Helper.app", {.identifier = "com.adobe.InDesign.helper"})
      .bundle("Applications/InDesign Helper.app/Contents/Inner.app")
      .bundle("Applications/InDesign Old.app", {.version = "9999"})
      .bundle("Applications/InDesign Old.app/Inner.app")
      .bundle("Applications/InDesign.app")
      .bundle("Applications/InDesign.app/Inner.app");
  EXPECT_EQ(scan(tree, "Applications", 5).folders, paths(tree, {"Applications"}));
}

TEST(ApplicationsScan, AnApplicationBundleWithoutIdentifierCountsAsAPlainFolder) {
  BundleTree tree;
  tree.bundle("Applications/InDesign Suite.app", {.identifier = std::nullopt})
      .bundle("Applications/InDesign Suite.app/Inner.app");
  EXPECT_EQ(scan(tree, "Applications", 1).folders,
            paths(tree, {"Applications/InDesign Suite.app"}));
}

TEST(ApplicationsScan, KeepsDuplicatesAndDepthFirstOrder) {
  BundleTree tree;
  tree.bundle("Applications/InDesign A/One.app")
      .bundle("Applications/InDesign A/Two.app", {.format = tests::PlistFormat::binary})
      .bundle("Applications/Z.app");
  const Scan found = scan(tree, "Applications", 1);
  EXPECT_EQ(found.folders,
            paths(tree, {"Applications/InDesign A", "Applications/InDesign A", "Applications"}));
  EXPECT_EQ(found.names, numbered(3));
}

TEST(ApplicationsScan, NamesAreMadeOverTheListPassedIn) {
  BundleTree tree;
  tree.bundle("Applications/InDesign.app");
  const Scan found = scan(tree, "Applications", 1, {"Other", kName});
  EXPECT_EQ(found.names, (std::vector<std::string>{"Other", kName, kName + " (2)"}));
}

TEST(ApplicationsScan, PassesOverBundlesThatCannotBeRead) {
  BundleTree tree;
  tree.fifo("Applications/A.app/Contents/Info.plist")
      .file("Applications/B.app/Contents/Info.plist", "<plist><dict><key>CFBundleIdentifier")
      .file("Applications/C.app/Contents/Info.plist", std::string((4 << 20) + 1, ' '))
      .bundle("Applications/D.app", {.pkgInfo = std::nullopt})
      .bundle("Applications/E.app", {.version = std::nullopt})
      .bundle("Applications/F.app");
  EXPECT_EQ(scan(tree, "Applications", 1).folders, paths(tree, {"Applications"}));
}

TEST(ApplicationsScan, AFolderThatCannotBeListedGivesNothing) {
  BundleTree tree;
  tree.file("Applications", "not a folder");
  for (const char* folder : {"Applications", "Missing"}) {
    const Scan found = scan(tree, folder, 1, {"Other"});
    EXPECT_TRUE(found.folders.empty()) << folder;
    EXPECT_EQ(found.names, std::vector<std::string>{"Other"}) << folder;
  }
}

}  // namespace
