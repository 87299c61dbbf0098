/*
 * Builds trees of application bundles on disk, runs the recursive folder search over them with the
 * disk reader, and compares the folders found and the display names made for them with expected
 * lists. The tests share one helper, which turns a tree-relative folder into a real path and
 * returns both lists together. A result names the folder that holds a qualifying bundle, not the
 * bundle, so one folder can appear more than once. Several expectations rest on entries being
 * visited in byte order, because with a small depth that order decides which folders are reached.
 */
#include "finder/applications_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/disk_bundle_reader.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/target.h"

namespace {

using tests::BundleContents;
using tests::BundleTree;
namespace profile = tests::profile;

const std::string kName = profile::name();
// Folders whose names hold the keyword, in the byte order of their letters whatever the keyword,
// and before Z.app.
const std::string kA = "Applications/A " + profile::keyword();
const std::string kB = "Applications/B " + profile::keyword();
// C has no such subfolder: it shows only whether a unit is left once A and B have been searched.
const std::string kC = "Applications/C " + profile::keyword();
// Below A and B, a folder that holds the keyword too and comes after their bundles.
const std::string kSub = "/Sub " + profile::keyword();

struct Scan {
  std::vector<std::string> folders;
  std::vector<std::string> names;
};

// The search extends the name list in place, so it is taken by value here: the caller's list stays
// as it was and the grown copy comes back beside the folders.
Scan scan(const BundleTree& tree, const std::string& folder, std::int32_t depth,
          std::vector<std::string> names = {}) {
  std::vector<std::string> folders =
      finder::getBundles(platform::DiskBundleReader(), tree.path(folder), names, depth);
  return {folders, names};
}

std::vector<std::string> paths(const BundleTree& tree, std::initializer_list<std::string> rel) {
  std::vector<std::string> out;
  for (const std::string& r : rel) out.push_back(tree.path(r));
  return out;
}

// The names a search makes when it starts from an empty list. The suffix equals the index and the
// first name has none: a count of 3 gives the bare name, then "(1)" and "(2)". A count of 0 gives
// an empty list, as the cases without depth expect.
std::vector<std::string> numbered(std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(i == 0 ? kName : kName + " (" + std::to_string(i) + ")");
  }
  return out;
}

TEST(ApplicationsScan, ABundleDirectlyInTheFolderGivesTheFolderItself) {
  BundleTree tree;
  tree.bundle("Applications/" + kName + ".app");
  const Scan found = scan(tree, "Applications", 1);
  EXPECT_EQ(found.folders, paths(tree, {"Applications"}));
  EXPECT_EQ(found.names, numbered(1));
}

// Each search spends one unit of the call's own depth, which stays spent for the rest of its
// listing; the folders searched get what is left at that point.
TEST(ApplicationsScan, SpendsTheDepthOnTheFirstMatchingFoldersInListingOrder) {
  BundleTree tree;
  tree.bundle("Applications/Utilities/U.app")
      .bundle(kA + "/A.app")
      .bundle(kA + kSub + "/S.app")
      .bundle(kB + "/B.app")
      .bundle(kB + kSub + "/T.app")
      .bundle(kC + "/C.app");
  // With depth 2, searching A leaves 1, which A's own listing spends on its subfolder. The outer
  // listing still has 1 as well, so B is searched with 0 left and its subfolder is not, and C
  // finds nothing to spend.
  const struct {
    std::int32_t depth;
    std::vector<std::string> folders;
  } cases[] = {
      {-1, {}},
      {0, {}},
      {1, paths(tree, {kA})},
      {2, paths(tree, {kA, kA + kSub, kB})},
      {3, paths(tree, {kA, kA + kSub, kB, kB + kSub, kC})},
  };
  for (const auto& c : cases) {
    const Scan found = scan(tree, "Applications", c.depth);
    EXPECT_EQ(found.folders, c.folders) << "depth " << c.depth;
    EXPECT_EQ(found.names, numbered(c.folders.size())) << "depth " << c.depth;
  }
}

TEST(ApplicationsScan, TheFirstMatchingFolderInByteOrderIsSearched) {
  BundleTree tree;
  const std::string first = "Applications/A copy of " + profile::keyword();
  // B is created first, so a listing in order of creation would spend the single unit on B and
  // fail the test.
  tree.bundle("Applications/B copy of " + profile::keyword() + "/B.app").bundle(first + "/A.app");
  EXPECT_EQ(scan(tree, "Applications", 1).folders, paths(tree, {first}));
}

TEST(ApplicationsScan, WithNoDepthOnlyTheFoldersOwnEntriesAreTested) {
  BundleTree tree;
  tree.bundle("Applications/" + profile::keyword() + ".app").bundle(kA + "/A.app");
  // INT32_MIN is here because taking one from it before testing the depth would overflow.
  for (const std::int32_t depth : {0, -1, INT32_MIN}) {
    EXPECT_EQ(scan(tree, "Applications", depth).folders, paths(tree, {"Applications"}));
  }
}

TEST(ApplicationsScan, TheKeywordMatchesAnywhereInTheFullPathInAnyCase) {
  const std::string volume = "Volumes/" + profile::keyword() + " HD/Applications";
  // With depth 1 a wrong match shows in the result: "Zeta" sorts before a name that starts with a
  // lower-case "my", so if it matched, the only unit would go to it. In the volume case both
  // folders match, and Alpha wins by order alone.
  const std::vector<std::string> others = {"Zeta", profile::nearMissFolderName()};
  const struct {
    std::string applications;
    std::string searched;
    std::vector<std::string> passedOver;
  } cases[] = {
      {"Applications", "Applications/my" + profile::otherCase(profile::keyword()) + "tools",
       others},
      {"Applications", "Applications/" + profile::otherCase(profile::keyword()), others},
      // The volume part holds the keyword: the first plain folder is searched whatever its name.
      {volume, volume + "/Alpha", {"Zeta"}},
  };
  for (const auto& c : cases) {
    BundleTree tree;
    tree.bundle(c.searched + "/X.app");
    for (const std::string& other : c.passedOver) {
      tree.bundle(c.applications + "/" + other + "/Y.app");
    }
    EXPECT_EQ(scan(tree, c.applications, 1).folders, paths(tree, {c.searched})) << c.searched;
  }
}

// Every bundle here has another one inside that would add a folder to the result if its parent
// were searched. Depth 5 exceeds the three candidates, so a lack of depth cannot be what keeps
// them closed.
TEST(ApplicationsScan, ABundleIsNeverSearchedWhetherItQualifiesOrNot) {
  BundleTree tree;
  const std::string named = "Applications/" + profile::keyword();
  tree.bundle(named + " Helper.app", {.identifier = profile::lookAlikeId()})
      .bundle(named + " Helper.app/Contents/Inner.app")
      .bundle(named + " Old.app", {.version = profile::earlierVersion()})
      .bundle(named + " Old.app/Inner.app")
      .bundle(named + ".app")
      .bundle(named + ".app/Inner.app");
  EXPECT_EQ(scan(tree, "Applications", 5).folders, paths(tree, {"Applications"}));
}

// The .app suffix alone does not make a bundle: without an identifier the suite is searched, and
// the result is the suite's own path, since it holds Inner.app.
TEST(ApplicationsScan, AnApplicationBundleWithoutIdentifierCountsAsAPlainFolder) {
  BundleTree tree;
  const std::string suite = "Applications/" + profile::keyword() + " Suite.app";
  tree.bundle(suite, {.identifier = std::nullopt}).bundle(suite + "/Inner.app");
  EXPECT_EQ(scan(tree, "Applications", 1).folders, paths(tree, {suite}));
}

TEST(ApplicationsScan, KeepsDuplicatesAndDepthFirstOrder) {
  BundleTree tree;
  tree.bundle(kA + "/One.app")
      .bundle(kA + "/Two.app", {.format = tests::PlistFormat::binary})
      .bundle("Applications/Z.app");
  const Scan found = scan(tree, "Applications", 1);
  // A appears twice, once for each bundle in it, and before the outer folder because its search
  // finishes before Z.app is reached.
  EXPECT_EQ(found.folders, paths(tree, {kA, kA, "Applications"}));
  EXPECT_EQ(found.names, numbered(3));
}

TEST(ApplicationsScan, NamesAreMadeOverTheListPassedIn) {
  BundleTree tree;
  tree.bundle("Applications/" + kName + ".app");
  // The suffix is the matching entry's position counted from one: the name stands second in the
  // list, so the new one gets "(2)", not "(1)".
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
    // The list passed in must come back unchanged, for a regular file as for a missing path.
    const Scan found = scan(tree, folder, 1, {"Other"});
    EXPECT_TRUE(found.folders.empty()) << folder;
    EXPECT_EQ(found.names, std::vector<std::string>{"Other"}) << folder;
  }
}

}  // namespace
