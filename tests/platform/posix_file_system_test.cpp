#include "platform/linux/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/scratch_folders.h"

namespace platform {
namespace {

using scratch::exists;
using scratch::isFolder;
using scratch::writeFile;

std::string linkTarget(const std::string& path) {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  return length < 0 ? std::string() : std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::uint32_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<OpenFolder> openRoot() { return fileSystem.openFolder(root.path()); }

  scratch::TemporaryFolder root;
  PosixFileSystem fileSystem;
};

TEST_F(PosixFileSystemTest, OpenFolderFollowsLinksToTheVolumeButOpensFoldersOnly) {
  ::mkdir((root / "folder").c_str(), 0755);
  ::symlink((root / "folder").c_str(), (root / "link").c_str());
  writeFile(root / "file", "x");
  EXPECT_NE(fileSystem.openFolder(root / "folder"), nullptr);
  EXPECT_NE(fileSystem.openFolder(root / "link"), nullptr);
  EXPECT_EQ(fileSystem.openFolder(root / "file"), nullptr);
  EXPECT_EQ(fileSystem.openFolder(root / "missing"), nullptr);
  EXPECT_EQ(fileSystem.openFolder(""), nullptr);
  EXPECT_EQ(fileSystem.openFolder(root.path() + std::string("\0", 1) + "x"), nullptr);
}

TEST_F(PosixFileSystemTest, OpenFolderInMakesAMissingFolderWithExactlyItsModeWhateverTheUmask) {
  const mode_t before = ::umask(0);
  for (const std::uint32_t mode : {0755u, 01777u}) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
      SCOPED_TRACE(std::to_string(mode) + " under " + std::to_string(mask));
      ::umask(mask);
      const std::string name = "made" + std::to_string(mode) + "-" + std::to_string(mask);
      const std::unique_ptr<OpenFolder> parent = openRoot();
      const std::unique_ptr<OpenFolder> folder = fileSystem.openFolderIn(*parent, name, mode);
      ASSERT_NE(folder, nullptr);
      EXPECT_EQ(modeOf(root / name), mode);
      EXPECT_EQ(folder->mode(), mode);
      EXPECT_EQ(folder->owner(), ::geteuid());
    }
  }
  ::umask(before);
}

TEST_F(PosixFileSystemTest, OpenFolderInLeavesAFolderThereAsItIs) {
  ::mkdir((root / "there").c_str(), 0700);
  const std::unique_ptr<OpenFolder> parent = openRoot();
  const std::unique_ptr<OpenFolder> folder = fileSystem.openFolderIn(*parent, "there", 01777);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(modeOf(root / "there"), 0700u);
  EXPECT_EQ(folder->mode(), 0700u);
}

TEST_F(PosixFileSystemTest, OpenFolderInRefusesLinksAndWhatIsNoFolder) {
  ::mkdir((root / "folder").c_str(), 0755);
  ::symlink((root / "folder").c_str(), (root / "link to folder").c_str());
  ::symlink("nowhere", (root / "dangling").c_str());
  writeFile(root / "file", "x");
  ::mkfifo((root / "fifo").c_str(), 0600);
  const std::unique_ptr<OpenFolder> parent = openRoot();
  for (const char* name : {"link to folder", "dangling", "file", "fifo", ".", "..", "a/b", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fileSystem.openFolderIn(*parent, name, 0755), nullptr);
  }
  EXPECT_EQ(linkTarget(root / "dangling"), "nowhere");
  EXPECT_FALSE(exists(root / "nowhere"));
}

// The folder opened stays the one worked in, whatever is put at its path afterwards.
TEST_F(PosixFileSystemTest, AnOpenFolderIsNotSwappedByRenamingItsPath) {
  ::mkdir((root / "tmp").c_str(), 0755);
  ::mkdir((root / "elsewhere").c_str(), 0755);
  const std::unique_ptr<OpenFolder> parent = openRoot();
  const std::unique_ptr<OpenFolder> tmp = fileSystem.openFolderIn(*parent, "tmp", 0755);
  ASSERT_NE(tmp, nullptr);
  ASSERT_EQ(::rename((root / "tmp").c_str(), (root / "moved").c_str()), 0);
  ASSERT_EQ(::symlink((root / "elsewhere").c_str(), (root / "tmp").c_str()), 0);
  EXPECT_EQ(fileSystem.replaceWithLink(*tmp, "/target", "link"), 0);
  EXPECT_EQ(linkTarget(root / "moved/link"), "/target");
  EXPECT_TRUE(namesIn(root / "elsewhere").empty());
}

TEST_F(PosixFileSystemTest, HoldsNonFolderLooksThroughRealFoldersOnly) {
  std::filesystem::create_directories(root / "a/b/folder");
  writeFile(root / "a/b/file", "x");
  ::symlink("/", (root / "a/b/link").c_str());
  std::filesystem::create_directories(root / "real/b");
  writeFile(root / "real/b/file", "x");
  ::symlink((root / "real").c_str(), (root / "via").c_str());
  const std::unique_ptr<OpenFolder> folder = openRoot();
  EXPECT_TRUE(fileSystem.holdsNonFolder(*folder, "a/b/file"));
  EXPECT_TRUE(fileSystem.holdsNonFolder(*folder, "a/b/link"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "a/b/folder"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "a/b/missing"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "missing/b/file"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "via/b/file"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "a/../a/b/file"));
}

TEST_F(PosixFileSystemTest, ReplaceWithLinkPutsTheLinkInPlaceOfAFileALinkOrNothing) {
  writeFile(root / "file", "old");
  ::symlink("/old", (root / "link").c_str());
  const std::unique_ptr<OpenFolder> folder = openRoot();
  for (const char* name : {"file", "link", "new"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/does/not/exist", name), 0);
    EXPECT_EQ(linkTarget(root / name), "/does/not/exist");
  }
  // No temporary name is left beside the links.
  EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{"file", "link", "new"}));
}

TEST_F(PosixFileSystemTest, ReplaceWithLinkLeavesAFolderAndLeavesNothingBehind) {
  ::mkdir((root / "folder").c_str(), 0755);
  writeFile(root / "folder/inside", "keep");
  const std::unique_ptr<OpenFolder> folder = openRoot();
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/target", "folder"), -1);
  EXPECT_TRUE(isFolder(root / "folder"));
  EXPECT_EQ(scratch::readFile(root / "folder/inside"), "keep");
  EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"folder"});
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, std::string("/a\0b", 4), "x"), -1);
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/a", "sub/x"), -1);
  EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"folder"});
}

// A full volume cannot take the new link; the old one stays.
TEST(PosixFileSystemFull, ALinkThatDoesNotFitKeepsTheOldOne) {
  scratch::ScratchMount volume("tmpfs", "size=64k");
  if (!volume.mounted()) GTEST_SKIP() << volume.reason();
  ASSERT_EQ(::symlink("/old", (volume / "link").c_str()), 0);
  {
    std::ofstream fill(volume / "data", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  PosixFileSystem fileSystem;
  const std::unique_ptr<OpenFolder> folder = fileSystem.openFolder(volume.path());
  // Long enough to need a block of its own.
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/" + std::string(300, 'n'), "link"), -1);
  EXPECT_EQ(linkTarget(volume / "link"), "/old");
  EXPECT_EQ(namesIn(volume.path()), (std::vector<std::string>{"data", "link"}));
}

class ReadOnlyVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!volume.mounted()) GTEST_SKIP() << volume.reason();
    ::mkdir((volume / "there").c_str(), 0755);
    ::symlink("/old", (volume / "there/link").c_str());
    if (!volume.remountReadOnly()) GTEST_SKIP() << "cannot remount read-only";
  }
  scratch::ScratchMount volume{"tmpfs", "size=1m"};
  PosixFileSystem fileSystem;
};

TEST_F(ReadOnlyVolumeTest, NothingCanBeMadeButWhatIsThereOpens) {
  const std::unique_ptr<OpenFolder> root = fileSystem.openFolder(volume.path());
  EXPECT_EQ(fileSystem.openFolderIn(*root, "new", 0755), nullptr);
  const std::unique_ptr<OpenFolder> there = fileSystem.openFolderIn(*root, "there", 0755);
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(fileSystem.replaceWithLink(*there, "/new", "link"), -1);
  EXPECT_EQ(linkTarget(volume / "there/link"), "/old");
}

}  // namespace
}  // namespace platform
