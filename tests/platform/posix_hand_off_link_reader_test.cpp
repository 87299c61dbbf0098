// The reader's answer is about the folders it opened, whatever happens to their names meanwhile.
#include "platform/linux/posix_hand_off_link_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/linux/disk_bundle_reader.h"
#include "tests/support/bundle_tree.h"

namespace {

using platform::BundleFacts;
using platform::HandOffPlace;

class SwappedFolders : public ::testing::Test {
 protected:
  SwappedFolders() {
    tree.folder("volume/private/tmp")
        .bundle("installation/A.app", {.version = "9999"})
        .bundle("installation/B.app", {.version = "10500"})
        .bundle("other/B.app", {.version = "11000"});
    ::symlink(tree.path("installation").c_str(), tree.path("volume/private/tmp/Pane").c_str());
  }

  // Everything on the way is trusted; only the installation is asked.
  static platform::HandOffRules rules(std::function<bool(const BundleFacts&)> isInstallation) {
    const auto none = [](auto...) { return std::optional<platform::HandOffDistrust>(); };
    return {.linkFault = none,
            .folderFault = none,
            .pathFolderFault = none,
            .pathLinkFault = none,
            .isInstallation = std::move(isInstallation),
            .bundleFault = none};
  }

  HandOffPlace place() const {
    return {tree.path("volume"), {"private", "tmp"}, "Pane", tree.path("volume/private/tmp/Pane")};
  }

  tests::BundleTree tree;
  platform::DiskBundleReader bundles;
  platform::PosixHandOffLinkReader reader{bundles};
};

TEST_F(SwappedFolders, BundlesAreReadFromTheFolderFirstOpenedEvenWhenItsNameIsTakenOver) {
  bool swapped = false;
  const platform::HandOffLinkReading reading = reader.read(
      place(), rules([&](const BundleFacts& facts) {
        if (!swapped) {
          // Between two bundles, another folder takes the installation folder's name.
          swapped =
              std::rename(tree.path("installation").c_str(), tree.path("moved").c_str()) == 0 &&
              std::rename(tree.path("other").c_str(), tree.path("installation").c_str()) == 0;
        }
        return facts.version == "10500";
      }));

  ASSERT_TRUE(swapped);
  EXPECT_FALSE(reading.distrust);
  ASSERT_EQ(reading.bundles.size(), 2u);
  EXPECT_EQ(reading.bundles[0].version, "9999");
  EXPECT_EQ(reading.bundles[1].version, "10500") << "not the B.app that took the name over";
  EXPECT_EQ(reading.bundles[1].bundlePath, tree.path("installation/B.app"))
      << "named by the path the link gives";
}

TEST_F(SwappedFolders, ReadingStopsAtTheFirstBundleAccepted) {
  int asked = 0;
  const platform::HandOffLinkReading reading = reader.read(place(), rules([&](const BundleFacts&) {
                                                             ++asked;
                                                             return true;
                                                           }));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(reading.bundles.size(), 1u);
  EXPECT_EQ(reading.bundles[0].bundlePath, tree.path("installation/A.app"));
}

// Only the folder's own visible subfolders are bundles of the installation folder: a hidden one or
// a link, each first in byte order and an installation, would name a copy nobody chose.
TEST_F(SwappedFolders, HiddenFoldersAndLinksInTheFolderAreNotRead) {
  tree.bundle("installation/.A.app", {.version = "10500"})
      .link("installation/0.app", tree.path("other/B.app"));
  const platform::HandOffLinkReading reading = reader.read(
      place(), rules([](const BundleFacts& facts) { return facts.version == "10500"; }));
  EXPECT_FALSE(reading.distrust);
  std::vector<std::string> read;
  for (const BundleFacts& facts : reading.bundles) read.push_back(facts.bundlePath);
  EXPECT_EQ(read, (std::vector<std::string>{tree.path("installation/A.app"),
                                            tree.path("installation/B.app")}));
}

// A bundle listed and then swapped for a link, here to one the rules would take, is not read
// through it: another user who may add to a sticky installation folder could otherwise have a
// bundle of root's elsewhere stand for one of the folder's own.
TEST_F(SwappedFolders, ABundleSwappedForALinkAfterTheListingIsNotRead) {
  bool swapped = false;
  const platform::HandOffLinkReading reading =
      reader.read(place(), rules([&](const BundleFacts& facts) {
                    if (!swapped) {
                      swapped = std::rename(tree.path("installation/B.app").c_str(),
                                            tree.path("moved").c_str()) == 0 &&
                                ::symlink(tree.path("other/B.app").c_str(),
                                          tree.path("installation/B.app").c_str()) == 0;
                    }
                    return facts.version == "11000";
                  }));
  ASSERT_TRUE(swapped);
  EXPECT_FALSE(reading.distrust);
  ASSERT_EQ(reading.bundles.size(), 1u);
  EXPECT_EQ(reading.bundles[0].bundlePath, tree.path("installation/A.app"));
}

// ".." at the root stays at the root, as the kernel resolves it, in the link's target and in the
// target of a link on the way.
TEST_F(SwappedFolders, DotDotAtTheRootStaysThere) {
  tree.link("up", "/..");
  const std::string link = tree.path("volume/private/tmp/Pane");
  for (const std::string& target : {"/../.." + tree.path("installation"),
                                    tree.path("up") + "/.." + tree.path("installation")}) {
    SCOPED_TRACE(target);
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const platform::HandOffLinkReading reading = reader.read(
        place(), rules([](const BundleFacts& facts) { return facts.version == "10500"; }));
    EXPECT_FALSE(reading.distrust);
    ASSERT_EQ(reading.bundles.size(), 2u);
    EXPECT_EQ(reading.bundles[1].bundlePath, tree.path("installation/B.app"));
  }
}

// The reader asks the link rule with what the link on the target's way shows: its owner, the owner
// of the folder holding it, and how many names it has. The link lies beside the tree, in the
// temporary folder (root's, as /tmp is), so that its owner and its folder's differ without root.
TEST_F(SwappedFolders, ALinkOnTheWayIsAskedAboutWithItsOwnerItsFolderAndItsNames) {
  const std::string parent = tree.root().substr(0, tree.root().rfind('/'));
  struct stat folder {};
  if (::lstat(parent.c_str(), &folder) != 0 || folder.st_uid != 0) {
    GTEST_SKIP() << "the temporary folder " << parent << " is not root's";
  }
  const std::string via = tree.root() + "-via";
  ASSERT_EQ(::symlink(tree.path("installation").c_str(), via.c_str()), 0);
  struct Removed {
    std::string path;
    ~Removed() { ::unlink(path.c_str()); }
  } removed{via};
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(via.c_str(), 65534, 65534), 0);
  }
  ::unlink(tree.path("volume/private/tmp/Pane").c_str());
  ASSERT_EQ(::symlink(via.c_str(), tree.path("volume/private/tmp/Pane").c_str()), 0);
  struct stat link {};
  ASSERT_EQ(::lstat(via.c_str(), &link), 0);

  struct Asked {
    std::uint32_t owner, folderOwner;
    std::uint64_t names;
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;
  platform::HandOffRules rules = SwappedFolders::rules([](const BundleFacts&) { return true; });
  rules.pathLinkFault = [&](std::uint32_t owner, std::uint64_t names,
                            std::uint32_t folderOwner) -> std::optional<platform::HandOffDistrust> {
    asked.push_back({owner, folderOwner, names});
    if (names > 1) return platform::HandOffDistrust::kPathLinkHardLinked;
    return std::nullopt;
  };
  platform::HandOffLinkReading reading = reader.read(place(), rules);
  EXPECT_FALSE(reading.distrust);
  EXPECT_EQ(asked, (std::vector<Asked>{{link.st_uid, 0, 1}}));
  ASSERT_EQ(reading.bundles.size(), 1u) << "the link was followed";
  EXPECT_EQ(reading.bundles[0].bundlePath, tree.path("installation/A.app"))
      << "named by the way it was reached";

  ASSERT_EQ(::link(via.c_str(), tree.path("second name").c_str()), 0);
  asked.clear();
  reading = reader.read(place(), rules);
  EXPECT_EQ(reading.distrust, platform::HandOffDistrust::kPathLinkHardLinked);
  EXPECT_EQ(reading.faultyEntry, via);
  EXPECT_EQ(reading.faultyOwner, link.st_uid);
  EXPECT_EQ(asked, (std::vector<Asked>{{link.st_uid, 0, 2}}));
  EXPECT_TRUE(reading.bundles.empty());
}

// Where the link is not trusted its target is still read, to be shown, and never followed; the
// first fault on the way is the one reported.
TEST_F(SwappedFolders, AnUntrustedLinkStillShowsWhereItPointsAndIsNotFollowed) {
  using platform::HandOffDistrust;
  const auto none = [](auto...) { return std::optional<HandOffDistrust>(); };
  struct Case {
    const char* name;
    std::function<std::optional<HandOffDistrust>(std::uint32_t, std::uint32_t, std::uint32_t)>
        folderFault;
    std::function<std::optional<HandOffDistrust>(std::uint32_t, std::uint64_t)> linkFault;
    HandOffDistrust distrust;
    std::string faultyFolder;
  };
  int folders = 0;
  const std::vector<Case> cases = {
      {"every folder writable",
       [](auto...) { return std::optional(HandOffDistrust::kFolderWritable); }, none,
       HandOffDistrust::kFolderWritable, "private"},
      {"the inner folder someone else's",
       [&folders](auto...) {
         return ++folders % 2 == 0 ? std::optional(HandOffDistrust::kFolderOwner) : std::nullopt;
       },
       none, HandOffDistrust::kFolderOwner, "private/tmp"},
      {"the link someone else's", none,
       [](auto...) { return std::optional(HandOffDistrust::kLinkOwner); },
       HandOffDistrust::kLinkOwner, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::HandOffRules rules = SwappedFolders::rules([](const BundleFacts&) { return true; });
    rules.folderFault = c.folderFault;
    rules.linkFault = c.linkFault;
    const platform::HandOffLinkReading reading = reader.read(place(), rules);
    EXPECT_EQ(reading.distrust, c.distrust);
    EXPECT_EQ(reading.faultyFolder, c.faultyFolder);
    // Whose entry it was, for the person to be named when it is theirs.
    struct stat entry {};
    const std::string faulty =
        c.faultyFolder.empty() ? "volume/private/tmp/Pane" : "volume/" + c.faultyFolder;
    ASSERT_EQ(::lstat(tree.path(faulty).c_str(), &entry), 0);
    EXPECT_EQ(reading.faultyOwner, entry.st_uid);
    EXPECT_EQ(reading.shownTarget, tree.path("installation"));
    EXPECT_FALSE(reading.target);
    EXPECT_TRUE(reading.bundles.empty());
  }
}

TEST_F(SwappedFolders, AFolderFaultOutranksWhatIsMissingFurtherDown) {
  ASSERT_EQ(::unlink(tree.path("volume/private/tmp/Pane").c_str()), 0);
  platform::HandOffRules rules = SwappedFolders::rules([](const BundleFacts&) { return true; });
  rules.folderFault = [](auto...) {
    return std::optional(platform::HandOffDistrust::kFolderWritable);
  };
  const platform::HandOffLinkReading reading = reader.read(place(), rules);
  EXPECT_EQ(reading.distrust, platform::HandOffDistrust::kFolderWritable);
  EXPECT_EQ(reading.faultyFolder, "private");
  EXPECT_FALSE(reading.shownTarget);
}

}  // namespace
