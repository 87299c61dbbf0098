// The guards of the folders made and entered below a folder already checked. A link another user
// plants where a folder is about to be made, between the look that found nothing there and the
// make, must not be followed by the open after the make; this test binary is linked with
// --wrap=mkdirat, so the link goes in at exactly that moment. And the folder rule of place holds
// for whoever runs it, root or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "finder/hand_off_location.h"
#include "platform/linux/folder_placing.h"
#include "platform/linux/folder_tree.h"
#include "platform/linux/posix_file_system.h"
#include "tests/support/bundle_tree.h"

namespace {

// The next mkdirat of this name finds a link to linkTarget there, put in just before it.
std::optional<std::string> plantAt;
std::string linkTarget;
bool planted = false;

}  // namespace

extern "C" int __real_mkdirat(int folder, const char* name, mode_t mode);

extern "C" int __wrap_mkdirat(int folder, const char* name, mode_t mode) {
  if (plantAt && *plantAt == name) {
    plantAt.reset();
    planted = ::symlinkat(linkTarget.c_str(), folder, name) == 0;
  }
  return __real_mkdirat(folder, name, mode);
}

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The rule place gives the placing: that of the folders on the target's way, for user.
platform::PlacingCalls placingCalls(uid_t user) {
  return {.folderFault =
              [user](uid_t owner, mode_t mode) {
                return finder::handOffPathFolderFault(owner, mode, user);
              },
          .placed = [](const std::string&) {},
          .interrupted = [] { return false; }};
}

platform::Descriptor openForReading(const std::string& path) {
  return platform::Descriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// installation is the checked folder; elsewhere, 0700, is where the planted link leads.
class PlantedLink : public ::testing::Test {
 protected:
  PlantedLink() {
    tree.folder("installation").folder("elsewhere").file("payload/Example.plugin/Info", "info");
    ::chmod(tree.path("elsewhere").c_str(), 0700);
  }

  ~PlantedLink() override { plantAt.reset(); }

  // Arms the next mkdirat of name to find a link to elsewhere there.
  void plantLinkBeforeMaking(const std::string& name) {
    plantAt = name;
    linkTarget = tree.path("elsewhere");
    planted = false;
  }

  void expectNothingElsewhere(const std::string& link) {
    EXPECT_TRUE(planted) << "the make was never reached";
    EXPECT_EQ(namesIn(tree.path("elsewhere")), std::vector<std::string>{});
    EXPECT_EQ(modeOf(tree.path("elsewhere")), 0700u);
    struct stat st {};
    EXPECT_TRUE(::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link stays";
  }

  tests::BundleTree tree;
};

TEST_F(PlantedLink, EnteringAFolderToMakeIsRefused) {
  platform::FolderPlacing placing(openForReading(tree.path("installation")),
                                  tree.path("installation"), placingCalls(::geteuid()));
  plantLinkBeforeMaking("Plug-Ins");
  EXPECT_FALSE(placing.enter("Plug-Ins/More"));
  EXPECT_EQ(placing.failure().fault, platform::PlacingFault::kSymbolicLink);
  EXPECT_EQ(placing.failure().path, tree.path("installation/Plug-Ins"));
  expectNothingElsewhere(tree.path("installation/Plug-Ins"));
}

TEST_F(PlantedLink, PlacingAFolderIsRefused) {
  platform::FolderPlacing placing(openForReading(tree.path("installation")),
                                  tree.path("installation"), placingCalls(::geteuid()));
  plantLinkBeforeMaking("Example.plugin");
  EXPECT_FALSE(placing.place(tree.path("payload/Example.plugin")));
  EXPECT_EQ(placing.failure().fault, platform::PlacingFault::kSymbolicLink);
  EXPECT_EQ(placing.failure().path, tree.path("installation/Example.plugin"));
  expectNothingElsewhere(tree.path("installation/Example.plugin"));
}

TEST_F(PlantedLink, TheHandOffsFolderIsRefused) {
  platform::PosixFileSystem fileSystem;
  const std::unique_ptr<platform::OpenFolder> installation =
      fileSystem.openFolder(tree.path("installation"));
  ASSERT_NE(installation, nullptr);
  plantLinkBeforeMaking("tmp");
  EXPECT_EQ(fileSystem.openFolderIn(*installation, "tmp", 01777), nullptr);
  expectNothingElsewhere(tree.path("installation/tmp"));
}

TEST_F(PlantedLink, AFolderOfTheTreeIsRefused) {
  const platform::Descriptor installation = openForReading(tree.path("installation"));
  plantLinkBeforeMaking("b");
  EXPECT_FALSE(platform::makeFoldersBelow(installation.get(), "a/b/c", 0755).valid());
  expectNothingElsewhere(tree.path("installation/a/b"));
}

// An existing folder on the way is judged by place's rule as it is on the disk, whoever runs it.
// Root gives the folders to nobody; anyone else has the rule act for a user other than themselves
// and root, for whom their own folders are another user's.
TEST(PlacingFolderRule, AnExistingFolderTheRuleRefusesIsNeitherEnteredNorWrittenInto) {
  const uid_t me = ::geteuid();
  const uid_t other = me == 65534 ? 65533 : 65534;
  const struct {
    const char* name;
    mode_t mode;
    bool anotherUsers;
    std::optional<platform::HandOffDistrust> fault;
  } cases[] = {
      {"the user's own", 0755, false, std::nullopt},
      {"sticky, anyone's to write", 01777, false, std::nullopt},
      {"anyone's to write", 0777, false, platform::HandOffDistrust::kPathFolderWritable},
      {"the group's to write", 0775, false, platform::HandOffDistrust::kPathFolderWritable},
      {"another user's", 0755, true, platform::HandOffDistrust::kPathFolderOwner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tests::BundleTree tree;
    tree.folder("installation/Plug-Ins")
        .folder("installation/Example.plugin")
        .file("payload/Example.plugin/Info", "info");
    for (const char* folder : {"installation/Plug-Ins", "installation/Example.plugin"}) {
      ASSERT_EQ(::chmod(tree.path(folder).c_str(), c.mode), 0);
      if (c.anotherUsers && me == 0) {
        ASSERT_EQ(::chown(tree.path(folder).c_str(), other, other), 0);
      }
    }
    const uid_t user = c.anotherUsers && me != 0 ? other : me;
    {
      platform::FolderPlacing placing(openForReading(tree.path("installation")),
                                      tree.path("installation"), placingCalls(user));
      EXPECT_EQ(placing.enter("Plug-Ins"), !c.fault);
      if (c.fault) {
        EXPECT_EQ(placing.failure().fault, platform::PlacingFault::kFolderRefused);
        EXPECT_EQ(placing.failure().refusal, *c.fault);
      }
    }
    platform::FolderPlacing placing(openForReading(tree.path("installation")),
                                    tree.path("installation"), placingCalls(user));
    EXPECT_EQ(placing.place(tree.path("payload/Example.plugin")), !c.fault);
    if (c.fault) {
      EXPECT_EQ(placing.failure().fault, platform::PlacingFault::kFolderRefused);
      EXPECT_EQ(placing.failure().path, tree.path("installation/Example.plugin"));
      EXPECT_EQ(placing.failure().refusal, *c.fault);
      EXPECT_EQ(placing.failure().owner, c.anotherUsers && me == 0 ? other : me);
    }
    EXPECT_EQ(namesIn(tree.path("installation/Example.plugin")),
              c.fault ? std::vector<std::string>{} : std::vector<std::string>{"Info"});
  }
}

}  // namespace
