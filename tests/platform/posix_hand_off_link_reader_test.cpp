// The reader's answer is about the folders it opened, whatever happens to their names meanwhile.
#include "platform/linux/posix_hand_off_link_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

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
            .isInstallation = std::move(isInstallation)};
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

}  // namespace
