#include "finder/hand_off_location.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

TEST(HandOffLocation, VolumePrefixCountsCharactersNotBytes) {
  const struct {
    std::optional<std::string> target;
    std::string prefix;
  } cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"/", ""},
      {".", ""},
      {"a", ""},
      {"\xC3\xA9", ""},          // one character in two bytes
      {"\xE4\xB8\xAD", ""},      // one character in three bytes
      {"\xE4\xB8", "\xE4\xB8"},  // a cut character is two stray bytes
      {"\xFF", ""},
      {"\x80\x80", "\x80\x80"},  // two stray continuation bytes
      {"/V", "/V"},
      {"/Volumes/Data/", "/Volumes/Data/"},  // no separator removed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finder::volumePrefix(c.target), c.prefix) << ::testing::PrintToString(c.target);
  }
}

TEST(HandOffLocation, PathsArePlainConcatenations) {
  EXPECT_EQ(finder::handOffLinkPath("", profile::className()), profile::linkTail());
  EXPECT_EQ(finder::handOffLinkPath("/Volumes/Data", profile::className()),
            "/Volumes/Data" + profile::linkTail());
  EXPECT_EQ(finder::privateFolderPath("/Volumes/Data"), "/Volumes/Data/private");
  EXPECT_EQ(finder::handOffLinkBelowVolume(profile::className()),
            "private/tmp/" + profile::className());
  EXPECT_EQ(finder::volumeFolderPath(""), "/");
  EXPECT_EQ(finder::volumeFolderPath("/Volumes/Data/"), "/Volumes/Data/");
}

// A folder keeps the hand-off when no one but root, the pane's user and whoever could rename the
// folder away anyway (the owner of the folder above) can replace the link in it.
TEST(HandOffLocation, AFolderKeepsTheHandOffWhenNoOneElseCanReplaceTheLink) {
  constexpr std::uint32_t kUser = 501;
  using platform::HandOffDistrust;
  constexpr std::optional<HandOffDistrust> kKeeps;
  constexpr std::optional<HandOffDistrust> kOwner = HandOffDistrust::kFolderOwner;
  constexpr std::optional<HandOffDistrust> kWritable = HandOffDistrust::kFolderWritable;
  const struct {
    std::uint32_t owner;
    std::uint32_t mode;
    std::uint32_t ownerAbove;
    std::optional<HandOffDistrust> fault;
  } cases[] = {
      {0, 01777, 0, kKeeps},
      {0, 0755, 1000, kKeeps},
      {kUser, 0700, 0, kKeeps},
      {kUser, 01777, 1000, kKeeps},
      {0, 0777, 0, kWritable},
      {0, 0775, 0, kWritable},
      {0, 0757, 0, kWritable},
      {0, 03777, 0, kKeeps},
      {0, 0745, 0, kKeeps},
      {kUser, 0777, 0, kWritable},
      {1000, 0755, 0, kOwner},       // another user's folder on root's
                                     // volume
      {1000, 01777, kUser, kOwner},  // nor in the pane user's own folder
      {1000, 0755, 1000, kKeeps},    // the volume's owner made it: they could rename it anyway
      {1000, 01777, 1000, kKeeps},
      {1000, 0777, 1000, kWritable},  // but others still may not
                                      // write it
      {1000, 0777, 2000, kOwner},     // the owner is judged first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finder::handOffFolderFault(c.owner, c.mode, kUser, c.ownerAbove), c.fault)
        << c.owner << " " << std::oct << c.mode << " in a folder of " << std::dec << c.ownerAbove;
    EXPECT_EQ(finder::keepsHandOff(c.owner, c.mode, kUser, c.ownerAbove), !c.fault);
  }
}

TEST(HandOffLocation, AnEntryIsTrustedWhenItIsRootsOrTheUsersOwn) {
  EXPECT_TRUE(finder::trustsOwner(0, 501));
  EXPECT_TRUE(finder::trustsOwner(501, 501));
  EXPECT_FALSE(finder::trustsOwner(1000, 501));
  EXPECT_TRUE(finder::trustsOwner(0, 0));
  EXPECT_FALSE(finder::trustsOwner(501, 0));
}

// Root told who ran the wizard trusts that person's entries as its own, and still no one else's.
TEST(HandOffLocation, APersonRootIsToldOfIsTrustedAndNoOneElse) {
  using platform::HandOffDistrust;
  constexpr std::uint32_t kPerson = 65534, kThird = 1000;
  const finder::HandOffUsers users(0, kPerson);
  EXPECT_TRUE(finder::trustsOwner(kPerson, users));
  EXPECT_TRUE(finder::trustsOwner(0, users));
  EXPECT_FALSE(finder::trustsOwner(kThird, users));
  EXPECT_FALSE(finder::trustsOwner(kPerson, finder::HandOffUsers(0))) << "only when named";

  EXPECT_EQ(finder::handOffLinkFault(kPerson, 1, users), std::nullopt);
  EXPECT_EQ(finder::handOffLinkFault(kThird, 1, users), HandOffDistrust::kLinkOwner);
  EXPECT_EQ(finder::handOffLinkFault(kPerson, 2, users), HandOffDistrust::kLinkHardLinked);

  EXPECT_EQ(finder::handOffFolderFault(kPerson, 0755, users, 0), std::nullopt);
  EXPECT_EQ(finder::handOffFolderFault(kThird, 01777, users, 0), HandOffDistrust::kFolderOwner);
  EXPECT_EQ(finder::handOffFolderFault(kPerson, 0777, users, 0), HandOffDistrust::kFolderWritable);

  EXPECT_EQ(finder::handOffPathFolderFault(kPerson, 0700, users), std::nullopt);
  EXPECT_EQ(finder::handOffPathFolderFault(kThird, 0755, users), HandOffDistrust::kPathFolderOwner);
  EXPECT_EQ(finder::handOffPathFolderFault(kPerson, 0777, users),
            HandOffDistrust::kPathFolderWritable);
}

// What the installation's bundle says is theirs to change who own or may write its entries.
TEST(HandOffLocation, TheInstallationsBundleIsRootsOrTheUsersAndKeptFromOthers) {
  using platform::HandOffDistrust;
  constexpr std::uint32_t kUser = 501, kPerson = 65534, kOther = 1000;
  constexpr std::uint32_t kFolder = 0040000, kFile = 0100000, kLink = 0120000;
  const finder::HandOffUsers users(kUser, kPerson);
  struct Case {
    std::uint32_t owner, mode;
    std::optional<HandOffDistrust> fault;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, kFolder | 0755, std::nullopt},
           {kUser, kFile | 0644, std::nullopt},
           {kPerson, kFolder | 0700, std::nullopt},
           {kOther, kFolder | 0755, HandOffDistrust::kBundleOwner},
           {kOther, kFile | 0444, HandOffDistrust::kBundleOwner},
           {kOther, kLink | 0777, HandOffDistrust::kBundleOwner},
           {0, kLink | 0777, std::nullopt},  // what it leads to is judged apart
           {0, kFolder | 0777, HandOffDistrust::kBundleWritable},
           {0, kFolder | 01777, std::nullopt},  // others add only entries of their own
           {0, kFile | 0664, HandOffDistrust::kBundleWritable},
           {0, kFile | 01666,
            HandOffDistrust::kBundleWritable},  // a file's sticky bit keeps nothing
           {kOther, kFile | 0666, HandOffDistrust::kBundleOwner},  // the owner is judged first
       }) {
    EXPECT_EQ(finder::handOffBundleFault(c.owner, c.mode, users), c.fault)
        << c.owner << " " << std::oct << c.mode;
  }
}

// Below the link nobody's folder above counts: root or the user must own each folder on the way.
TEST(HandOffLocation, AFolderOnTheTargetsWayIsRootsOrTheUsersAndKeptFromOthers) {
  constexpr std::uint32_t kUser = 501;
  using platform::HandOffDistrust;
  struct Case {
    std::uint32_t owner, mode;
    std::optional<HandOffDistrust> fault;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, 0755, std::nullopt},
           {kUser, 0700, std::nullopt},
           {0, 01777, std::nullopt},  // as /tmp: others add only entries of their own
           {1000, 0755, HandOffDistrust::kPathFolderOwner},
           {1000, 0700, HandOffDistrust::kPathFolderOwner},
           {0, 0775, HandOffDistrust::kPathFolderWritable},
           {0, 0757, HandOffDistrust::kPathFolderWritable},
           {kUser, 0777, HandOffDistrust::kPathFolderWritable},
           {1000, 0777, HandOffDistrust::kPathFolderOwner},  // the owner is judged first
       }) {
    EXPECT_EQ(finder::handOffPathFolderFault(c.owner, c.mode, kUser), c.fault)
        << c.owner << " " << std::oct << c.mode;
  }
}

TEST(HandOffLocation, ALinkIsFollowedOnlyWhereTheKernelWouldFollowItInAStickyFolder) {
  constexpr std::uint32_t kUser = 501;
  using platform::HandOffDistrust;
  struct Case {
    std::uint32_t owner, folderOwner, runningUser;
    std::uint64_t names;
    std::optional<HandOffDistrust> fault;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, 0, 1, std::nullopt},
           {1000, 1000, 0, 1, std::nullopt},  // root follows the folder owner's link
           {1000, 0, 0, 1, HandOffDistrust::kPathLinkOwner},
           {kUser, 0, kUser, 1, std::nullopt},  // the follower's own
           {0, kUser, kUser, 1, std::nullopt},
           {1000, kUser, kUser, 1, HandOffDistrust::kPathLinkOwner},
           {0, 0, 0, 2, HandOffDistrust::kPathLinkHardLinked},
           {1000, 0, 0, 2, HandOffDistrust::kPathLinkOwner},  // the owner is judged first
       }) {
    EXPECT_EQ(finder::handOffPathLinkFault(c.owner, c.names, c.folderOwner, c.runningUser), c.fault)
        << c.owner << " in a folder of " << c.folderOwner << " for " << c.runningUser;
  }
}

TEST(HandOffLocation, TheHandOffLinkIsRootsOrTheUsersWithNoOtherName) {
  using platform::HandOffDistrust;
  EXPECT_EQ(finder::handOffLinkFault(0, 1, 501), std::nullopt);
  EXPECT_EQ(finder::handOffLinkFault(501, 1, 501), std::nullopt);
  EXPECT_EQ(finder::handOffLinkFault(1000, 1, 501), HandOffDistrust::kLinkOwner);
  EXPECT_EQ(finder::handOffLinkFault(0, 2, 501), HandOffDistrust::kLinkHardLinked);
  EXPECT_EQ(finder::handOffLinkFault(0, 2, 0), HandOffDistrust::kLinkHardLinked);
}

TEST(HandOffLocation, ThePlaceIsTheLinkPathOneComponentAtATime) {
  const platform::HandOffPlace root = finder::handOffPlace("", profile::className());
  EXPECT_EQ(root.volumeFolder, "/") << "the empty prefix is the root volume";
  EXPECT_EQ(root.folders, (std::vector<std::string>{"private", "tmp"}));
  EXPECT_EQ(root.linkName, profile::className());
  EXPECT_EQ(root.linkPath, profile::linkTail());

  const platform::HandOffPlace data = finder::handOffPlace("/Volumes/Data", profile::className());
  EXPECT_EQ(data.volumeFolder, "/Volumes/Data");
  EXPECT_EQ(data.volumeFolder + "/" + data.folders[0] + "/" + data.folders[1] + "/" + data.linkName,
            data.linkPath);
}

}  // namespace
